/*
 * Turns a Google Benchmark JSON report into a list of results, one per run name, in the order the
 * names first appear. Load cleans the text, parses it, sorts the entries into medians and single
 * runs, and keeps the median where a name has both. Find then looks a result up by its exact name,
 * and Micros brings its time to microseconds. Load appends to the list that Find points into, so a
 * pointer from Find holds only until the next Load.
 */
#include "BenchmarkResults.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

namespace benchharness {

// "us" and any unit not tested here pass through unchanged: 2500 ns gives 2.5, 3 ms gives 3000.
double BenchmarkResult::Micros() const {
    if (unit == "ns") return realTime / 1000;
    if (unit == "ms") return realTime * 1000;
    if (unit == "s") return realTime * 1e6;
    return realTime;
}

bool BenchmarkResults::Load(const std::string& file, std::string& error) {
    std::ifstream in(file);
    // A file that cannot be opened leaves the text empty, which the parser rejects, so that case
    // ends in the same error as a malformed report.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The report writes a counter that has no value (the spread of a constant) as a
    // bare NaN or inf, which is no JSON: those read as null.
    static const std::regex kNoNumber(R"(:\s*-?(nan|NaN|inf|Inf|infinity)\b)");
    text = std::regex_replace(text, kNoNumber, ": null");
    nlohmann::json report;
    try {
        report = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        error = file + ": not a benchmark report: " + e.what();
        return false;
    }
    // Fields that are not counters.
    static const std::set<std::string> kFields = {"name",
                                                  "family_index",
                                                  "per_family_instance_index",
                                                  "run_name",
                                                  "run_type",
                                                  "repetitions",
                                                  "repetition_index",
                                                  "threads",
                                                  "iterations",
                                                  "real_time",
                                                  "cpu_time",
                                                  "time_unit",
                                                  "aggregate_name",
                                                  "aggregate_unit",
                                                  "label",
                                                  "error_occurred",
                                                  "error_message"};
    std::map<std::string, BenchmarkResult> medians, singles;
    std::vector<std::string> order;
    for (const nlohmann::json& b : report.value("benchmarks", nlohmann::json::array())) {
        BenchmarkResult r;
        // Google Benchmark gives an aggregate's name a suffix such as _median, while run_name
        // stays the same for all entries of one benchmark, so it is the key.
        r.name = b.value("run_name", b.value("name", std::string()));
        // One failed benchmark fails the whole load. results_ is filled only after this loop, so
        // nothing of a rejected report gets into it.
        if (b.value("error_occurred", false)) {
            error = r.name + ": " + b.value("error_message", std::string("failed"));
            return false;
        }
        const bool aggregate = b.value("run_type", std::string()) == "aggregate";
        if (aggregate && b.value("aggregate_name", std::string()) != "median") continue;
        r.realTime = b.value("real_time", 0.0);
        r.unit = b.value("time_unit", std::string("ns"));
        r.label = b.value("label", std::string());
        // A number under an unknown key is taken for a counter. One that was rewritten to null is
        // not a number and is left out, so callers test for a counter before reading it.
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!kFields.count(it.key()) && it->is_number())
                r.counters[it.key()] = it->get<double>();
        // Tested before the insert below, so a name enters the order once even when it has both a
        // single run and a median.
        if (!medians.count(r.name) && !singles.count(r.name)) order.push_back(r.name);
        (aggregate ? medians : singles)[r.name] = r;
    }
    for (const std::string& name : order)
        results_.push_back(medians.count(name) ? medians[name] : singles[name]);
    return true;
}

const BenchmarkResult* BenchmarkResults::Find(const std::string& name) const {
    for (const BenchmarkResult& r : results_)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace benchharness
