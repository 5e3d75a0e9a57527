// Conversions between numbers and text: the reading of numeric fields and typed
// answers, the default text of a number, pictures with text and exponential
// fields, and the rounding of reals into whole numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace pellion {

// Reads the leading number of a text: blanks, tabs, CR and LF skipped; one sign;
// digits with at most one point; an exponent after E, e, D or d (above 9999 it
// counts as 9999). Anything that cannot continue the number ends it; a text without
// digits reads as 0. Only the first 18 significant digits count (further digits
// before the point read as zeros); the value is that whole number times a power
// of ten, correctly rounded, with an overflow reading as an infinity and an
// underflow as a zero. Never fails.
double text_to_number(std::string_view text);

// Reads one fixed-width number field of a data file, checked: the value that
// text_to_number gives, or nothing when the field is damaged. A field of blanks
// only, or an empty one, reads as 0. Otherwise it must hold blanks, one number and
// blanks, where the number is an optional sign, digits with at most one point and
// at least one digit, then optionally E, e, D or d, an optional sign and at least
// one digit. Anything else in the field is damage: other text before or after the
// number ("1,234", "1.5E-3abc"), a lone sign or point, an exponent without digits
// ("5e"), and every control character (NUL, tab, CR, LF), which no field of text
// holds. So is a value that is not finite ("1.0E+400"); an underflow reads as 0.
std::optional<double> field_to_number(std::string_view field);
// The same, for the hot loops of the readers: false when damaged, else value set.
bool field_to_number(std::string_view field, double& value);
// Whether field_to_number accepts the field, and whether the value it reads is
// below 0, mostly without converting it: for checks that need no values.
bool field_is_number(std::string_view field, bool& negative);

// The default text of a number: a leading "-" or blank, at most 15 significant
// digits, the exponent form where the plain form would need more, and one
// trailing blank (" 5 ", " .5 ", "-3 ", " 1E+15 ").
std::string number_text(double value);
std::string number_text(std::int64_t value);

// A real stored into a whole-number variable: nearest, halves to even.
std::int32_t round_to_whole(double value);

// Whole-number division: both operands rounded first, quotient truncated toward zero.
std::int32_t whole_divide(double dividend, double divisor);

// One value for a picture field: a text for a text field, a real for a number field.
using PictureValue = std::variant<std::string_view, double>;

// Fills a picture ("    Male: ##.##^^^^", " \        \ ##.##^^^^  ...") with values,
// in the order of its fields. No line end is appended.
std::string format_picture(std::string_view picture, std::span<const PictureValue> values);

}  // namespace pellion
