// What a loader of reference data gives back: the table, or the problem that
// kept it from being loaded, worded for the user.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pellion {

// A problem with the reference data, worded for the user: which file, where it
// was looked for, what is wrong ("DATA/usage.dat: has 60 lines, expected ...").
struct DataProblem {
    std::string message;
};

// Everything a check of a file found, in file order: damage that keeps the data
// from being used, and warnings about what real data may hold but is doubtful.
struct DataFindings {
    std::vector<DataProblem> damage;
    std::vector<DataProblem> warnings;
};

// Control characters of a text quoted in a message, as \xNN, so that no byte of
// a damaged file reaches the terminal as a control.
std::string quoted_text(std::string_view text);

// How a damaged number field is named: "\"abc\" is not a number", or
// "\"1.0E+400\" is not a finite number".
std::string field_damage_text(std::string_view field);

template <typename Table>
class Loaded {
  public:
    Loaded(Table table) : state_(std::move(table)) {}
    Loaded(DataProblem problem) : state_(std::move(problem)) {}

    explicit operator bool() const { return std::holds_alternative<Table>(state_); }
    // The problem, or nothing when the table was loaded.
    const DataProblem* problem() const { return std::get_if<DataProblem>(&state_); }

    // The table; only when it was loaded.
    Table& operator*() { return std::get<Table>(state_); }
    const Table& operator*() const { return std::get<Table>(state_); }
    Table* operator->() { return &std::get<Table>(state_); }
    const Table* operator->() const { return &std::get<Table>(state_); }

  private:
    std::variant<Table, DataProblem> state_;
};

}  // namespace pellion
