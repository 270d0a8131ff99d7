// Start-up of the quiz against yardsticks, from the fork of the process to
// its first window shown and painted: wall time, CPU time (user and system,
// all threads, up to the moment the program is killed right after its first
// paint), peak memory at that moment, and instructions executed (counted by
// callgrind, offscreen and under X11). The yardsticks: a plain Qt program with the quiz's
// three windows loaded from the same layouts (plain_forms), and for context a
// bare window of the welcome window's size, empty and with one line of text.
//
// Neither program knows it is being timed; each is watched from outside.
// - offscreen platform: Qt's own painting log (category qt.widgets.painting,
//   switched on through the environment) is read from the program's standard
//   error; the first "Flushing" line comes when the first paint of the window
//   is done and handed to the platform.
// - X11 (an Xvfb with a black root, when $DISPLAY is set): the first top-level
//   window mapped, then a pixel of it polled until it is no longer black, which
//   happens when the program's first paint reaches the server.
// The programs take turns, and which one goes first rotates each round; one
// round is run first as a warm-up and not counted. Ratios are taken within a
// round, so the quiz and its yardstick share the machine's state.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "launch.h"
#include "procstatus.h"
#include "x11watch.h"

namespace {
constexpr auto kGiveUpAfter = std::chrono::seconds(30);
constexpr auto kGiveUpUnderValgrind = std::chrono::seconds(300);
constexpr int kDefaultRuns = 15;
constexpr std::string_view kFirstFlush = "qt.widgets.painting: Flushing ";

const std::vector<std::string> kOffscreenWithPaintLog{"QT_QPA_PLATFORM=offscreen",
                                                      "QT_LOGGING_RULES=qt.widgets.painting=true",
                                                      "QT_MESSAGE_PATTERN=%{category}: %{message}"};

struct Program {
    std::string name;
    std::string path;
    std::vector<std::string> arguments;

    std::vector<std::string> Command() const
    {
        std::vector<std::string> command{path};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }
};

struct Sample {
    double wallMs = NAN;
    double cpuMs = NAN;
    double instructions = NAN;
    double peakRssKib = NAN;
};

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads the program's standard error line by line until a line starts with
// `prefix`; false when the program ends or the deadline passes first.
bool WaitForLine(int fd, std::string_view prefix, Clock::time_point deadline)
{
    std::string pending;
    char buffer[4096];
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd input{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&input, 1, static_cast<int>(left.count())) <= 0)
            return false;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;
             pending.erase(0, end + 1)) {
            if (std::string_view(pending).substr(0, end).starts_with(prefix))
                return true;
        }
    }
}

Sample MeasureOffscreen(const Program& program)
{
    LaunchedProgram launched(program.Command(), kOffscreenWithPaintLog, true);
    if (!WaitForLine(launched.stderrFd(), kFirstFlush, launched.started() + kGiveUpAfter))
        throw std::runtime_error(program.name + " (offscreen): no first paint");
    Sample sample;
    sample.wallMs = MillisecondsSince(launched.started());
    sample.peakRssKib = static_cast<double>(PeakRssKib(launched.pid()));
    sample.cpuMs = launched.Kill();
    return sample;
}

Sample MeasureX11(X11Watch& watch, const Program& program)
{
    watch.Forget();
    LaunchedProgram launched(program.Command(), {"QT_QPA_PLATFORM=xcb"}, false);
    const auto deadline = launched.started() + kGiveUpAfter;
    const unsigned long window = watch.WaitForMap(deadline);
    if (window == 0)
        throw std::runtime_error(program.name + " (X11): no window mapped");
    if (!watch.WaitForPaint(window, deadline))
        throw std::runtime_error(program.name + " (X11): window never painted");
    Sample sample;
    sample.wallMs = MillisecondsSince(launched.started());
    sample.peakRssKib = static_cast<double>(PeakRssKib(launched.pid()));
    sample.cpuMs = launched.Kill();
    if (!watch.WaitForDestroy(window, Clock::now() + kGiveUpAfter))
        throw std::runtime_error(program.name + " (X11): window outlived its program");
    return sample;
}

// The "totals:" (or, failing that, "summary:") line of a callgrind profile.
double TotalInstructions(const std::filesystem::path& profile)
{
    std::ifstream in(profile);
    double summary = NAN;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("totals:"))
            return std::strtod(line.c_str() + 7, nullptr);
        if (line.starts_with("summary:"))
            summary = std::strtod(line.c_str() + 8, nullptr);
    }
    if (std::isnan(summary))
        throw std::runtime_error("no instruction count in " + profile.string());
    return summary;
}

std::vector<std::string> UnderCallgrind(const std::string& valgrind, const std::string& profile,
                                        const Program& program)
{
    std::vector<std::string> command{valgrind, "--tool=callgrind",
                                     "--callgrind-out-file=" + profile + ".%p",
                                     "--log-file=/dev/null"};
    const std::vector<std::string> own = program.Command();
    command.insert(command.end(), own.begin(), own.end());
    return command;
}

// Callgrind writes its counts when the program ends, so it is ended with
// SIGTERM; returns them.
double EndAndCount(LaunchedProgram& launched, const std::filesystem::path& profile)
{
    const std::string ownProfile = profile.string() + "." + std::to_string(launched.pid());
    launched.Kill(SIGTERM);
    const double instructions = TotalInstructions(ownProfile);
    std::filesystem::remove(ownProfile);
    return instructions;
}

// Instructions (all threads) until the first paint, offscreen.
Sample MeasureInstructions(const std::string& valgrind, const std::filesystem::path& profileDir,
                           const Program& program)
{
    const std::filesystem::path profile = profileDir / ("callgrind." + program.name);
    LaunchedProgram launched(UnderCallgrind(valgrind, profile, program), kOffscreenWithPaintLog,
                             true);
    if (!WaitForLine(launched.stderrFd(), kFirstFlush, launched.started() + kGiveUpUnderValgrind))
        throw std::runtime_error(program.name + " (callgrind): no first paint");
    Sample sample;
    sample.instructions = EndAndCount(launched, profile);
    return sample;
}

// Instructions (all threads) until the first paint reaches the X server: the
// platform users run, where the window icon and the window manager's hints
// are set up too.
Sample MeasureInstructionsX11(X11Watch& watch, const std::string& valgrind,
                              const std::filesystem::path& profileDir, const Program& program)
{
    watch.Forget();
    const std::filesystem::path profile = profileDir / ("callgrind." + program.name);
    LaunchedProgram launched(UnderCallgrind(valgrind, profile, program), {"QT_QPA_PLATFORM=xcb"},
                             false);
    const auto deadline = launched.started() + kGiveUpUnderValgrind;
    const unsigned long window = watch.WaitForMap(deadline);
    if (window == 0 || !watch.WaitForPaint(window, deadline))
        throw std::runtime_error(program.name + " (callgrind, X11): no first paint");
    Sample sample;
    sample.instructions = EndAndCount(launched, profile);
    if (!watch.WaitForDestroy(window, Clock::now() + kGiveUpAfter))
        throw std::runtime_error(program.name + " (callgrind, X11): window outlived its program");
    return sample;
}

// Median and quartiles, interpolated between neighbouring values.
struct Spread {
    double median, q1, q3;
};

double Quantile(const std::vector<double>& sorted, double p)
{
    const double at = p * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {Quantile(values, 0.5), Quantile(values, 0.25), Quantile(values, 0.75)};
}

// One way of measuring each program, in the order of the programs; sample k
// of every program comes from round k.
struct Series {
    std::string platform;
    std::vector<std::vector<Sample>> samples;
};

struct Figure {
    const char* key;
    const char* format;
    double Sample::*value;
};

const Figure kFigures[] = {{"wall_ms", "%.1f", &Sample::wallMs},
                           {"cpu_ms", "%.1f", &Sample::cpuMs},
                           {"instructions", "%.0f", &Sample::instructions}};

bool Has(const std::vector<Sample>& samples, const Figure& figure)
{
    return !samples.empty() && !std::isnan(samples.front().*figure.value);
}

std::vector<double> Values(const std::vector<Sample>& samples,
                           const std::function<double(size_t)>& valueOfRound)
{
    std::vector<double> values;
    for (size_t round = 0; round < samples.size(); ++round)
        values.push_back(valueOfRound(round));
    return values;
}

void PrintSpread(const std::string& key, const char* format, const Spread& spread)
{
    const std::string pattern =
        " " + key + "=" + format + " " + key + "_q1=" + format + " " + key + "_q3=" + format;
    std::printf(pattern.c_str(), spread.median, spread.q1, spread.q3);
}

void PrintProgram(const Series& series, const Program& program, const std::vector<Sample>& samples)
{
    std::printf("startup platform=%s program=%s runs=%zu", series.platform.c_str(),
                program.name.c_str(), samples.size());
    for (const Figure& figure : kFigures) {
        if (Has(samples, figure))
            PrintSpread(figure.key, figure.format, SpreadOf(Values(samples, [&](size_t r) {
                            return samples[r].*figure.value;
                        })));
    }
    if (!std::isnan(samples.front().peakRssKib))
        std::printf(" peak_rss_kib=%.0f", SpreadOf(Values(samples, [&](size_t r) {
                                              return samples[r].peakRssKib;
                                          })).median);
    std::printf("\n");
}

// Ratios of the quiz (the first program) to a yardstick, one per round.
void PrintAgainst(const Series& series, const Program& yardstick, const std::vector<Sample>& quiz,
                  const std::vector<Sample>& other)
{
    std::printf("startup platform=%s against=%s", series.platform.c_str(), yardstick.name.c_str());
    for (const Figure& figure : kFigures) {
        if (Has(quiz, figure))
            PrintSpread(std::string(figure.key) + "_ratio", "%.2f",
                        SpreadOf(Values(quiz, [&](size_t r) {
                            return quiz[r].*figure.value / other[r].*figure.value;
                        })));
    }
    if (!std::isnan(quiz.front().peakRssKib))
        std::printf(" peak_rss_difference_kib=%.0f", SpreadOf(Values(quiz, [&](size_t r) {
                                                         return quiz[r].peakRssKib -
                                                                other[r].peakRssKib;
                                                     })).median);
    std::printf("\n");
}

void PrintSeries(const Series& series, const std::vector<Program>& programs)
{
    for (size_t i = 0; i < programs.size(); ++i)
        PrintProgram(series, programs[i], series.samples[i]);
    for (size_t i = 1; i < programs.size(); ++i)
        PrintAgainst(series, programs[i], series.samples.front(), series.samples[i]);
}

struct Options {
    int runs = kDefaultRuns;
    int callgrindRuns = 0;
    // With a teacher's test file: its run window's start against the quiz's.
    std::string teacherTest;
};

int PositiveOrZero(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 100000)
        throw std::invalid_argument(std::string("not a count: ") + text);
    return static_cast<int>(value);
}

Options OptionsFromArguments(int argc, char* argv[])
{
    Options options;
    for (int i = 1; i < argc; i += 2) {
        const std::string_view name = argv[i];
        if (i + 1 < argc && name == "--teacher-test") {
            options.teacherTest = argv[i + 1];
            continue;
        }
        if (i + 1 >= argc || (name != "--runs" && name != "--callgrind-runs"))
            throw std::invalid_argument(
                "usage: startup [--runs N] [--callgrind-runs N] [--teacher-test FILE]");
        (name == "--runs" ? options.runs : options.callgrindRuns) = PositiveOrZero(argv[i + 1]);
    }
    return options;
}

// The valgrind program on $PATH; found before any fork.
std::string FindValgrind()
{
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/bin";
    while (!dirs.empty()) {
        const size_t end = std::min(dirs.find(':'), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(0, end)) / "valgrind";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        dirs.remove_prefix(std::min(end + 1, dirs.size()));
    }
    throw std::runtime_error("valgrind is not installed; it counts the instructions");
}

struct ProfileDir {
    std::filesystem::path path;
    ProfileDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quizcallgrind-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a directory from " + pattern);
        path = pattern;
    }
    ~ProfileDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The first is measured against the others.
std::vector<Program> ProgramsToMeasure(const Options& options)
{
    std::vector<Program> programs;
    if (!options.teacherTest.empty())
        programs.push_back({"testrun_window", TESTRUN_WINDOW_PROGRAM, {options.teacherTest}});
    programs.push_back({"Project1", ZACHET_PROGRAM, {}});
    programs.push_back({"plain_forms", PLAIN_FORMS_PROGRAM, {}});
    if (options.teacherTest.empty()) {
        programs.push_back({"bare_window", BARE_PROGRAM, {}});
        programs.push_back({"bare_text_window", BARE_TEXT_PROGRAM, {}});
    }
    return programs;
}

void Run(const Options& options)
{
    const std::vector<Program> programs = ProgramsToMeasure(options);
    const std::unique_ptr<X11Watch> x11 = X11Watch::Connect();
    if (!x11)
        std::printf("startup platform=xcb skipped: no X display (set DISPLAY to an Xvfb started "
                    "with -br)\n");
    const std::string valgrind = options.callgrindRuns > 0 ? FindValgrind() : std::string();
    const ProfileDir profiles;
    const auto empty = std::vector<std::vector<Sample>>(programs.size());
    Series offscreen{"offscreen", empty}, xcb{"xcb", empty}, callgrind{"callgrind", empty},
        callgrindX11{"callgrind_xcb", empty};
    const int rounds = std::max(options.runs, options.callgrindRuns);
    for (int round = -1; round < rounds; ++round) {
        for (size_t turn = 0; turn < programs.size(); ++turn) {
            const size_t i = (turn + static_cast<size_t>(round + 1)) % programs.size();
            if (round < options.runs) {
                const Sample fromOffscreen = MeasureOffscreen(programs[i]);
                const Sample fromX11 = x11 ? MeasureX11(*x11, programs[i]) : Sample{};
                if (round >= 0)
                    offscreen.samples[i].push_back(fromOffscreen);
                if (round >= 0 && x11)
                    xcb.samples[i].push_back(fromX11);
            }
            if (round >= 0 && round < options.callgrindRuns) {
                callgrind.samples[i].push_back(
                    MeasureInstructions(valgrind, profiles.path, programs[i]));
                if (x11)
                    callgrindX11.samples[i].push_back(
                        MeasureInstructionsX11(*x11, valgrind, profiles.path, programs[i]));
            }
        }
    }
    PrintSeries(offscreen, programs);
    if (x11)
        PrintSeries(xcb, programs);
    if (options.callgrindRuns > 0)
        PrintSeries(callgrind, programs);
    if (options.callgrindRuns > 0 && x11)
        PrintSeries(callgrindX11, programs);
}
} // namespace

int main(int argc, char* argv[])
{
    try {
        Run(OptionsFromArguments(argc, argv));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup: %s\n", error.what());
        return 1;
    }
}
