// Runs every benchmark of the project and prints one table (scripts/bench.sh builds
// and starts this): the Google benchmarks of orderup_bench, then the whole-program
// figures of the real game binary against the baseline programs in the same run.
//
//   orderup_bench_table --build DIR --source DIR [--runs N] [--cpu-seconds S]
//                       [--cpu-runs N] [--repetitions R] [--benchmark-filter REGEX]
//                       [--only benchmarks|startup|memory|cpu]
//
// --only measures one group of figures and leaves the others out of the table, so
// that one figure can be looked at without waiting for all of them.
//
// Exit status 0 when every figure with a target meets it, 1 when one misses, 2 when
// something could not be run.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "BenchTable.h"
#include "BenchmarkResults.h"
#include "ChildProcess.h"
#include "ProgramMeasures.h"

namespace {

using namespace benchharness;
using Goal = BenchRow::Goal;

// The parsed command line: ParseOptions fills it, and main and RunGoogleBenchmarks only read it.
// build and source start empty and must both be given; the other fields keep the values set here
// when their option is absent.
struct Options {
    std::string build, source;
    // The defaults of these four numbers are repeated by hand in kUsage (7, 10, 3 and 3), so a
    // change here needs the same change in that text.
    int runs = 7;
    double cpuSeconds = 10;
    int cpuRuns = 3;
    int repetitions = 3;
    std::string filter;
    std::string only;  // empty: every group
    // With --only cpu, Wants("cpu") is true and the other three groups are skipped. A group name
    // passed here must be spelled as ParseOptions accepts it, or --only could never select it.
    bool Wants(const std::string& group) const { return only.empty() || only == group; }
};

constexpr const char* kUsage =
    "usage: orderup_bench_table --build DIR --source DIR [--runs N] [--cpu-seconds S]\n"
    "                           [--cpu-runs N] [--repetitions R] [--benchmark-filter REGEX]\n"
    "                           [--only benchmarks|startup|memory|cpu]\n"
    "  --runs N              runs of each program for start-up and memory (default 7)\n"
    "  --cpu-seconds S       span of each CPU share (default 10)\n"
    "  --cpu-runs N          runs of each program for the CPU shares, taken in turns;\n"
    "                        the median counts (default 3)\n"
    "  --repetitions R       repetitions of each Google benchmark (default 3)\n"
    "  --benchmark-filter RE which Google benchmarks run\n"
    "  --only GROUP          only the Google benchmarks, the start-up, the peak memory or\n"
    "                        the CPU figures\n";

// Reads the arguments as pairs of name and value. False stands both for a request for help and for
// a bad command line; main tells the two apart. An option given twice keeps its last value, and o
// may be partly filled when the result is false.
bool ParseOptions(int argc, char** argv, Options& o) {
    // Help is looked for ahead of the pairs, because --help has no value and would otherwise be
    // taken for a name waiting for one.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") return false;
    // The bound i + 1 < argc keeps argv[i + 1] a real argument. With argc 5 the pairs start at 1
    // and 3; with argc 4 only the pair at 1 is read and the lone last name is left for the final
    // check.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--build")
            o.build = value;
        else if (name == "--source")
            o.source = value;
        else if (name == "--runs")
            o.runs = std::atoi(value.c_str());
        else if (name == "--cpu-seconds")
            o.cpuSeconds = std::atof(value.c_str());
        else if (name == "--cpu-runs")
            o.cpuRuns = std::atoi(value.c_str());
        else if (name == "--repetitions")
            o.repetitions = std::atoi(value.c_str());
        else if (name == "--benchmark-filter")
            o.filter = value;
        else if (name == "--only" && (value == "benchmarks" || value == "startup" ||
                                      value == "memory" || value == "cpu"))
            o.only = value;
        else
            return false;
    }
    // argv[0] plus whole pairs makes an odd argc, so an even one means that an option lacks its
    // value.
    return argc % 2 == 1 && !o.build.empty() && !o.source.empty();
}

// Progress goes to stderr, so redirecting stdout captures the table without these lines.
void Progress(const std::string& what) {
    std::cerr << "bench: " << what << std::endl;
}

// Runs orderup_bench to its end and leaves its JSON results in the file report, which main then
// loads. On false, error says whether the start failed or the program ended with a status other
// than 0.
bool RunGoogleBenchmarks(const Options& o, const std::string& report, std::string& error) {
    ChildLaunch launch;
    // --benchmark_out writes the JSON to the file whatever the child prints on its console. With
    // aggregates only, the file carries the mean, median and the like of the repetitions in place
    // of each single run.
    launch.argv = {o.build + "/bench/orderup_bench", "--benchmark_out=" + report,
                   "--benchmark_out_format=json",
                   "--benchmark_repetitions=" + std::to_string(std::max(1, o.repetitions)),
                   "--benchmark_report_aggregates_only=true"};
    // An empty filter leaves the flag out, so the child's own default selection applies.
    if (!o.filter.empty()) launch.argv.push_back("--benchmark_filter=" + o.filter);
    // SDL reads its video driver from this variable; the offscreen driver needs no display, so the
    // benchmarks can run on a machine without a screen.
    launch.env = {{"SDL_VIDEODRIVER", "offscreen"}};
    // 1200 seconds are twenty minutes, double the ten that main announces for this step.
    launch.deadlineSeconds = 1200;
    ChildProcess child;
    if (!child.Start(launch, error)) return false;
    const ChildEnd end = child.Wait();
    // The status and the tail of the child's error output go into one message, since main prints
    // nothing but error about this failure.
    if (end.exitStatus != 0) {
        error = "orderup_bench failed (status " + std::to_string(end.exitStatus) + "):\n" +
                end.errorTail;
        return false;
    }
    return true;
}

// Makes the row for a figure that has no value. failed is what marks it, and the note carries the
// reason, so a benchmark that did not run still shows in the table rather than dropping out of it
// unnoticed.
BenchRow Missing(std::string figure, std::string why) {
    BenchRow r;
    r.figure = std::move(figure);
    r.failed = true;
    r.goal = Goal::AtMost;
    r.note = std::move(why);
    return r;
}

// Formats with a fixed number of decimals for the notes: Fixed(16.666, 2) gives "16.67". snprintf
// is told the buffer's size, so a very long number is cut off, not written past the end.
std::string Fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// The figures of the Google benchmarks that have a target of their own.
void AddBenchmarkRows(const BenchmarkResults& results, BenchTable& table,
                      std::set<std::string>& used) {
    // Looks a result up and records its name in used, whether or not it was found.
    // AddOtherBenchmarks skips the names in used, so a result fetched through find does not get a
    // second, general row.
    auto find = [&](const std::string& name) {
        used.insert(name);
        return results.Find(name);
    };
    // The target of 10000 game seconds per wall second means that the 30 s level must finish
    // within 3 ms. A result without its realtime_factor counter is entered as 0, which is below
    // the target.
    if (const BenchmarkResult* level = find("BM_HeadlessLevel/real_time")) {
        table.Add(
            {"whole 30 s level, headless at 60 fps",
             "x",
             level->counters.count("realtime_factor") ? level->counters.at("realtime_factor") : 0,
             {},
             Goal::AtLeast,
             10000,
             "game seconds per wall second, loading included"});
    } else {
        table.Add(Missing("whole 30 s level, headless at 60 fps", "BM_HeadlessLevel did not run"));
    }
    const BenchmarkResult* frame = find("BM_RewardPanelOpeningFrame");
    // Both the result and its counter must be there, because at() throws on a missing key.
    if (frame && frame->counters.count("busiest_us")) {
        table.Add({"busiest scene, one frame, logic only",
                   "us",
                   frame->counters.at("busiest_us"),
                   {},
                   Goal::AtMost,
                   50,
                   "the dearest frame of a reward panel box opening on the start screen (key "
                   "flight, burst, coin flight, count-up); " +
                       Fixed(frame->Micros(), 2) + " us a frame on average"});
    } else {
        table.Add(Missing("busiest scene, one frame, logic only",
                          "BM_RewardPanelOpeningFrame did not run"));
    }
    const BenchmarkResult* soak = find("BM_SoakThousandLevels/iterations:1");
    // One run feeds two rows, so both counters are required together; if either is absent, a
    // single Missing row stands for the pair.
    if (soak && soak->counters.count("rss_growth_mib") &&
        soak->counters.count("live_objects_growth")) {
        table.Add({"resident memory growth over 1,000 levels",
                   "MiB",
                   soak->counters.at("rss_growth_mib"),
                   {},
                   Goal::AtMost,
                   1,
                   "one headless process after 100 levels of warm-up: orders, scene loads, both "
                   "shops, reward boxes"});
        table.Add({"live objects left after 1,000 levels",
                   "objects",
                   soak->counters.at("live_objects_growth"),
                   {},
                   Goal::AtMost,
                   0,
                   "the same run: back on the start screen, as many objects as before it"});
    } else {
        table.Add(Missing("resident memory growth over 1,000 levels",
                          "BM_SoakThousandLevels did not run"));
    }
    // The argument in the benchmark's name selects the renderer, 0 for software and 1 for GL. Each
    // renderer gets its own rows, and a missing session on one does not stop the other.
    for (auto [arg, renderer] : {std::pair{"0", "software"}, std::pair{"1", "GL"}}) {
        const std::string prefix = std::string("BM_FrameBudgetSession/") + arg + "/";
        const BenchmarkResult* session = nullptr;
        // The session is matched by prefix because more text follows the argument in its name. The
        // slash that ends the prefix keeps "/1/" from matching "/10/". Each match is passed
        // through find and so marked as used; if several match, the last one supplies the figures.
        for (const BenchmarkResult& r : results.All())
            if (r.name.starts_with(prefix)) session = find(r.name);
        const std::string figure = std::string("ten-level session, ") + renderer + " renderer";
        if (!session || !session->counters.count("over_budget") ||
            !session->counters.count("p99_ms")) {
            table.Add(
                Missing("frames over 16.7 ms, " + figure, "BM_FrameBudgetSession did not run"));
            continue;
        }
        const auto& c = session->counters;
        // Reads a counter as 0 when it is absent. The two counters that are held against targets
        // were checked above, so this fallback can only reach the figures quoted in the notes.
        auto at = [&](const char* name) { return c.count(name) ? c.at(name) : 0.0; };
        table.Add({"frames over 16.7 ms of main-thread work, " + figure,
                   "frames",
                   at("over_budget"),
                   {},
                   Goal::AtMost,
                   0,
                   "of " + Fixed(at("frames"), 0) +
                       " frames at 60 fps, windowed 540x960: both shops, the reward panel, "
                       "ten levels with their cards; " +
                       session->label});
        table.Add({"p99 frame, main-thread work, " + figure,
                   "ms",
                   at("p99_ms"),
                   {},
                   Goal::AtMost,
                   8,
                   "start of the loop's pass to the present; median " + Fixed(at("median_ms"), 2) +
                       " ms, worst " + Fixed(at("worst_ms"), 1) + " ms; worst at a scene load " +
                       Fixed(at("worst_ms_scene_load"), 1) + ", a panel opening " +
                       Fixed(at("worst_ms_panel_open"), 1) + ", the card " +
                       Fixed(at("worst_ms_card"), 1) + ", a coin credit " +
                       Fixed(at("worst_ms_coin_credit"), 1) +
                       " ms; the dearest frame that "
                       "synced the disk " +
                       Fixed(at("syncing_frame_worst_ms"), 1) + " ms, of it in syncs " +
                       Fixed(at("syncing_frame_worst_sync_ms"), 1) + " ms"});
    }
    const BenchmarkResult* save = find("BM_WalletSaveBesideBareWrite");
    // The save and the bare write are only meaningful side by side, so the row needs both times
    // from the same result.
    if (save && save->counters.count("wallet_us") && save->counters.count("bare_us")) {
        table.Add({"wallet saved and read back", "us", save->counters.at("wallet_us"),
                   save->counters.at("bare_us"), Goal::AtMost, 1.5,
                   "baseline: write + fsync + rename of the same bytes, taken in turns"});
    } else {
        table.Add(
            Missing("wallet saved and read back", "BM_WalletSaveBesideBareWrite did not run"));
    }
}

// Adds rows for the results that AddBenchmarkRows did not claim, and so must run after it with the
// same used set. Telemetry and request-memory results are reported by their counters alone; the
// rest get a row with their time, which has a target only if timeTargets names them.
void AddOtherBenchmarks(const BenchmarkResults& results, BenchTable& table,
                        const std::set<std::string>& used) {
    // Targets the benchmarks' own files name.
    const std::map<std::string, double> timeTargets = {{"BM_EngineFrame", 50},
                                                       {"BM_EngineInstantiate", 20}};
    for (const BenchmarkResult& r : results.All()) {
        if (used.count(r.name)) continue;
        if (r.name.starts_with("BM_Telemetry")) {
            // Each counter makes a row of its own, and one that is absent makes none. The continue
            // below keeps these results from also getting a time row.
            for (const char* counter : {"median_us", "max_us"})
                if (r.counters.count(counter))
                    table.Add({r.name + " " + counter,
                               "us",
                               r.counters.at(counter),
                               {},
                               Goal::AtMost,
                               100,
                               "time the main thread is held"});
            continue;
        }
        if (r.name.starts_with("BM_RequestMemory")) {
            if (r.counters.count("peak_heap_MiB"))
                table.Add({r.name + " peak heap",
                           "MiB",
                           r.counters.at("peak_heap_MiB"),
                           {},
                           Goal::AtMost,
                           4,
                           "above the heap before the request"});
            if (r.counters.count("seconds"))
                table.Add({r.name + " time",
                           "s",
                           r.counters.at("seconds"),
                           {},
                           Goal::AtMost,
                           1,
                           "to the request's end"});
            continue;
        }
        // There is no continue here: the idle frame gets this allocation row and then its ordinary
        // time row too.
        if (r.counters.count("allocs/frame") && r.name == "BM_EngineIdleFrame")
            table.Add({r.name + " allocations",
                       "per frame",
                       r.counters.at("allocs/frame"),
                       {},
                       Goal::AtMost,
                       0,
                       ""});
        // The lookup is by the whole name, so a result called "BM_EngineFrame/2" would not take
        // the target of 50 us.
        const auto target = timeTargets.find(r.name);
        // Goal::None lists the time for information only; the branch below turns it into a checked
        // figure.
        BenchRow row{r.name, "us", r.Micros(), {}, Goal::None, 0, r.label};
        if (target != timeTargets.end()) {
            row.goal = Goal::AtMost;
            row.target = target->second;
        }
        table.Add(row);
    }
}

}  // namespace

// Measures the wanted groups one after another into one table, prints it and turns the outcome
// into the exit status. A group that fails does not end the run, so the later groups are still
// measured.
int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        // A command line ending in --help gets the usage on stdout and status 0; other refusals
        // get it on stderr and status 2. The argc test keeps the program's own name from being
        // compared.
        const bool help = argc > 1 && std::string(argv[argc - 1]) == "--help";
        (help ? std::cout : std::cerr) << kUsage;
        return help ? 0 : 2;
    }
    BenchTable table;
    bool broken = false;
    // The process id in the name keeps two runs at the same time from writing to the same report.
    const std::string report = (std::filesystem::temp_directory_path() /
                                ("orderup-bench-" + std::to_string(::getpid()) + ".json"))
                                   .string();

    std::string error;
    BenchmarkResults results;
    std::set<std::string> used;
    if (o.Wants("benchmarks")) {
        Progress("Google benchmarks (orderup_bench), " + std::to_string(o.repetitions) +
                 " repetitions each (the windowed session once, in real time on each renderer); "
                 "this takes about ten minutes");
        // Load is tried only after a run that succeeded, so error holds the message of whichever
        // step failed first.
        if (RunGoogleBenchmarks(o, report, error) && results.Load(report, error)) {
            AddBenchmarkRows(results, table, used);
        } else {
            std::cerr << "bench: " << error << "\n";
            broken = true;
        }
        // This follows both outcomes, so a failed run leaves no report behind. remove merely
        // returns false if the file was never written.
        std::filesystem::remove(report);
    }

    // The binaries come from the build tree and the sprite from the source tree. The font is a
    // system path that neither --build nor --source changes.
    Programs programs;
    programs.game = o.build + "/orderup";
    programs.bareSdl = o.build + "/bench/baseline/baseline_sdl";
    programs.bareSdlMedia = o.build + "/bench/baseline/baseline_sdl_media";
    programs.presentProbe = o.build + "/bench/harness/liborderup_present_probe.so";
    programs.sprite = o.source + "/assets/sprites/ShopItems/burger-0.svg";
    programs.font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ProgramMeasures measures(programs, o.runs, o.cpuRuns);

    if (o.Wants("startup")) {
        Progress("start-up to the first presented frame, " + std::to_string(o.runs) +
                 " runs of each program");
        StartupFigures startup;
        if (measures.Startup(startup, error)) {
            // The startup figures are in seconds and the table shows milliseconds: 0.25 becomes
            // 250. The ratio in the note needs no conversion, as both of its sides are in seconds.
            table.Add({"start-up to the first presented frame", "ms", startup.game * 1000,
                       startup.bareSdlMedia * 1000, Goal::AtMost, 1.25,
                       "baseline: bare SDL2 + SDL2_image + SDL2_ttf, one SVG and one line; "
                       "against bare SDL2 (" +
                           Fixed(startup.bareSdl * 1000, 1) +
                           " ms): " + Fixed(startup.game / startup.bareSdl, 2) + "x"});
        } else {
            table.Add(Missing("start-up to the first presented frame", error));
        }
    }

    if (o.Wants("memory")) {
        Progress("peak resident memory, " + std::to_string(o.runs) + " runs of each program");
        MemoryFigures memory;
        if (measures.Memory(memory, error)) {
            // The pairs hold pointers into memory, which outlives the loop, so the same row is
            // built for both renderers without copying their figures.
            for (auto [name, peak] :
                 {std::pair{"software", &memory.software}, std::pair{"GL", &memory.gl}}) {
                table.Add({std::string("peak resident memory, windowed, ") + name + " renderer",
                           "MiB", peak->game, peak->bareSdlMedia, Goal::AtMost, 1.1,
                           "a new player's first level played through its card; baseline: "
                           "bare SDL2 + SDL2_image + SDL2_ttf, one SVG and one line, same "
                           "renderer; against bare SDL2 (" +
                               Fixed(peak->bareSdl, 1) +
                               " MiB): " + Fixed(peak->game / peak->bareSdl, 2) + "x"});
            }
            table.Add({"peak resident memory, headless",
                       "MiB",
                       memory.headless,
                       {},
                       Goal::AtMost,
                       15,
                       "the same play"});
        } else {
            table.Add(Missing("peak resident memory", error));
        }
    }

    if (o.Wants("cpu")) {
        Progress("CPU over " + Fixed(o.cpuSeconds, 0) +
                 " s of an idle start screen and of a level");
        CpuFigures cpu;
        if (measures.Cpu(o.cpuSeconds, cpu, error)) {
            // The shares are fractions of one core, shown as percentages: 0.05 becomes 5, which is
            // the target itself.
            table.Add({"CPU, idle start screen",
                       "%",
                       cpu.idleStart * 100,
                       {},
                       Goal::AtMost,
                       5,
                       "of one core, windowed 540x960, software renderer, " +
                           Fixed(cpu.seconds, 0) + " s"});
            table.Add({"CPU, level in play", "%", cpu.levelPlay * 100, cpu.yardstick * 100,
                       Goal::AtMost, 1.2,
                       "of one core, the first level while the guide's finger moves; "
                       "baseline: one SVG and one line drawn again every frame at 60 fps, "
                       "same renderer; medians of " +
                           std::to_string(std::max(1, o.cpuRuns)) + " runs in turns"});
        } else {
            table.Add(Missing("CPU share", error));
        }
    }

    // Called whichever groups were chosen; when the benchmarks were left out, results is empty and
    // no row is added.
    AddOtherBenchmarks(results, table, used);
    std::cout << "\n";
    table.Print(std::cout);
    const int misses = table.Misses();
    std::cout << "\n"
              << (misses ? std::to_string(misses) + " figure(s) missed their target"
                         : std::string("every figure met its target"))
              << "\n";
    // A benchmark run that broke outranks missed targets: with three misses and broken set, the
    // status is 2, not 1.
    if (broken) return 2;
    return misses ? 1 : 0;
}
