// The pieces of text the command line's CSV and JSON are made of: fields,
// strings and numbers, and the one rule for a value that is absent.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pellion {

// Absent values, the same in both formats: a text the data do not give (an
// empty form name, no absorption type) and a number that is not finite are an
// empty CSV field and a JSON null.

// An 8-bit text as one RFC 4180 field: UTF-8, quoted where needed.
void append_csv_field(std::string& out, std::string_view text);
// The shortest digits that read back as the same double; nothing if not finite.
void append_csv_number(std::string& out, double value);

// An 8-bit text as a JSON string, quotes included; null when empty.
void append_json_text(std::string& out, std::string_view text);
// A text that is UTF-8 already (a file name) as a JSON string; invalid bytes
// become U+FFFD.
void append_json_utf8(std::string& out, std::string_view text);
// The shortest digits that read back as the same double; null if not finite.
void append_json_number(std::string& out, double value);

// {"male":m,"female":f,"both":b} with values in the order of SexNames.
void append_json_sexes(std::string& out, const std::array<double, 3>& values);

// The shortest digits that read back as the same double.
void append_shortest(std::string& out, double value);

}  // namespace pellion
