#pragma once
// The one table scripts/bench.sh prints: each figure beside its target and, where it
// has one, beside a baseline measured in the same run, with the ratio and a verdict.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace benchharness {

struct BenchRow {
    enum class Goal { AtMost, AtLeast, None };
    std::string figure;
    std::string unit;  // of measured and baseline
    double measured = 0;
    std::optional<double> baseline;  // measured in the same run
    Goal goal = Goal::None;
    double target = 0;  // on the ratio when there is a baseline, else on measured
    std::string note;
    bool failed = false;  // not measured: note says why

    bool Pass() const;
};

class BenchTable {
  public:
    void Add(BenchRow row) { rows_.push_back(std::move(row)); }
    void Print(std::ostream& out) const;
    // Rows with a target that missed it, or that could not be measured.
    int Misses() const;

  private:
    std::vector<BenchRow> rows_;
};

}  // namespace benchharness
