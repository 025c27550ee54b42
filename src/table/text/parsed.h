#pragma once
// What every reader of vexlo-table's texts (the command line, grids, dates,
// latitudes, column lists, station files) gives back: the value, or the
// message that says what is wrong with the text, worded to follow
// "vexlo-table: " or a place such as "stations.csv, line 3: ".
//
//   Parsed<Grid> grid = Grid::parse(text);
//   if (!grid) return usageError(grid.problem());
//   grid->next();
#include <optional>
#include <string>
#include <utility>

namespace vexlo::table {

template <class T>
class Parsed {
 public:
  Parsed(T value) : value_(std::move(value)) {}  // NOLINT: a value reads as a success

  static Parsed failure(std::string problem) { return Parsed(std::move(problem), 0); }

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  // The message of a failure; empty for a value.
  const std::string& problem() const { return problem_; }

 private:
  Parsed(std::string problem, int) : problem_(std::move(problem)) {}

  std::optional<T> value_;
  std::string problem_;
};

// A failure of any type, so that a reader can return one before it knows T:
//   if (...) return failed("STEP is zero");
struct Failure {
  std::string problem;
  template <class T>
  operator Parsed<T>() && {  // NOLINT: converts to the reader's result
    return Parsed<T>::failure(std::move(problem));
  }
};

inline Failure failed(std::string problem) { return {std::move(problem)}; }

}  // namespace vexlo::table
