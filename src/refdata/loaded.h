// What a loader of reference data gives back: the table, or the problem that
// kept it from being loaded, worded for the user.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace pellion {

// A problem with the reference data, worded for the user: which file, where it
// was looked for, what is wrong ("DATA/usage.dat: has 60 lines, expected ...").
struct DataProblem {
    std::string message;
};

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
