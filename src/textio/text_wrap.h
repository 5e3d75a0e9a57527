// Breaking a text into lines at its blanks, for messages on screens of a
// given width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pellion {

// The lines of text, each as long as it can be without passing width: a line
// breaks at a blank, and the blanks at either end of a line are dropped. A word
// longer than width has a line of its own. No lines for a text of blanks alone.
std::vector<std::string_view> wrap_at_blanks(std::string_view text, std::size_t width);

// Text of at most width characters: a longer one keeps its start and its end,
// with "..." for what is left out between them (a path's end names its file).
std::string shortened_in_middle(std::string_view text, std::size_t width);

}  // namespace pellion
