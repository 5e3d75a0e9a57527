#include "textio/numbers.h"
