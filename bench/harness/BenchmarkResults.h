#pragma once
// The Google Benchmark binary's JSON report, read back: per benchmark its real time
// and counters, the median of its repetitions when it was repeated.

#include <map>
#include <string>
#include <vector>

namespace benchharness {

struct BenchmarkResult {
    std::string name;     // the run name, e.g. "BM_HeadlessLevel/real_time"
    double realTime = 0;  // in `unit`
    std::string unit;     // ns, us, ms or s
    std::map<std::string, double> counters;
    std::string label;
    double Micros() const;
};

class BenchmarkResults {
  public:
    // False and a message naming the file when it cannot be read.
    bool Load(const std::string& file, std::string& error);
    const BenchmarkResult* Find(const std::string& name) const;
    const std::vector<BenchmarkResult>& All() const { return results_; }

  private:
    std::vector<BenchmarkResult> results_;
};

}  // namespace benchharness
