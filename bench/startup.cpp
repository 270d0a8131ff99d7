// Start-up time of the quiz against a bare Qt window of the same size (empty,
// and showing one line of text, which brings in the font machinery): the
// wall time from the fork of the process to its window shown and painted, and
// the process's peak memory at that moment.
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
// round is run first as a warm-up and not counted.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
constexpr int kDefaultRuns = 15;
constexpr std::string_view kFirstFlush = "qt.widgets.painting: Flushing ";

struct Program {
    std::string name;
    std::string path;
};

struct Sample {
    double paintedMs = NAN;
    double mappedMs = NAN;  // X11 only
    long peakRssKib = -1;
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
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            if (std::string_view(pending).substr(0, end).starts_with(prefix))
                return true;
        }
    }
}

Sample MeasureOffscreen(const Program& program)
{
    LaunchedProgram launched(program.path,
                             {"QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=qt.widgets.painting=true",
                              "QT_MESSAGE_PATTERN=%{category}: %{message}"},
                             true);
    if (!WaitForLine(launched.stderrFd(), kFirstFlush, launched.started() + kGiveUpAfter))
        throw std::runtime_error(program.name + " (offscreen): no first paint");
    Sample sample;
    sample.paintedMs = MillisecondsSince(launched.started());
    sample.peakRssKib = PeakRssKib(launched.pid());
    return sample;
}

Sample MeasureX11(X11Watch& watch, const Program& program)
{
    watch.Forget();
    LaunchedProgram launched(program.path, {"QT_QPA_PLATFORM=xcb"}, false);
    const auto deadline = launched.started() + kGiveUpAfter;
    const unsigned long window = watch.WaitForMap(deadline);
    if (window == 0)
        throw std::runtime_error(program.name + " (X11): no window mapped");
    Sample sample;
    sample.mappedMs = MillisecondsSince(launched.started());
    if (!watch.WaitForPaint(window, deadline))
        throw std::runtime_error(program.name + " (X11): window never painted");
    sample.paintedMs = MillisecondsSince(launched.started());
    sample.peakRssKib = PeakRssKib(launched.pid());
    launched.Kill();
    if (!watch.WaitForDestroy(window, Clock::now() + kGiveUpAfter))
        throw std::runtime_error(program.name + " (X11): window outlived its program");
    return sample;
}

template <class Value>
Value Median(std::vector<Value> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Summary {
    double medianMs, minMs, medianMappedMs;
    long medianPeakRssKib;
};

Summary Summarise(const std::vector<Sample>& samples)
{
    std::vector<double> painted, mapped;
    std::vector<long> rss;
    for (const Sample& s : samples) {
        painted.push_back(s.paintedMs);
        mapped.push_back(s.mappedMs);
        rss.push_back(s.peakRssKib);
    }
    // Map times exist only under X11; elsewhere they are all NaN.
    const double medianMapped = std::isnan(mapped.front()) ? NAN : Median(mapped);
    return {Median(painted), *std::min_element(painted.begin(), painted.end()), medianMapped,
            Median(rss)};
}

// One platform's measurements of each program, in the order of the programs.
struct Series {
    std::string platform;
    std::vector<std::vector<Sample>> samples;
};

// The quiz comes first; each of the others is a yardstick it is compared with.
void PrintSeries(const Series& series, const std::vector<Program>& programs)
{
    std::vector<Summary> summaries;
    for (size_t i = 0; i < programs.size(); ++i) {
        const Summary s = Summarise(series.samples[i]);
        summaries.push_back(s);
        std::printf("startup platform=%s program=%s runs=%zu median_ms=%.1f min_ms=%.1f", series.platform.c_str(),
                    programs[i].name.c_str(), series.samples[i].size(), s.medianMs, s.minMs);
        if (!std::isnan(s.medianMappedMs))
            std::printf(" median_mapped_ms=%.1f", s.medianMappedMs);
        std::printf(" median_peak_rss_kib=%ld\n", s.medianPeakRssKib);
    }
    const Summary& quiz = summaries.front();
    for (size_t i = 1; i < programs.size(); ++i) {
        std::printf("startup platform=%s against=%s ratio_median=%.2f peak_rss_difference_kib=%ld\n",
                    series.platform.c_str(), programs[i].name.c_str(), quiz.medianMs / summaries[i].medianMs,
                    quiz.medianPeakRssKib - summaries[i].medianPeakRssKib);
    }
}

int RunsFromArguments(int argc, char* argv[])
{
    if (argc == 3 && std::string_view(argv[1]) == "--runs") {
        const int runs = std::atoi(argv[2]);
        if (runs > 0)
            return runs;
    }
    if (argc != 1)
        throw std::invalid_argument("usage: startup [--runs N]");
    return kDefaultRuns;
}

void Run(int runs)
{
    const std::vector<Program> programs{{"Project1", QUIZ_PROGRAM},
                                        {"bare_window", BARE_PROGRAM},
                                        {"bare_text_window", BARE_TEXT_PROGRAM}};
    const std::unique_ptr<X11Watch> x11 = X11Watch::Connect();
    if (!x11)
        std::printf("startup platform=xcb skipped: no X display (set DISPLAY to an Xvfb started with -br)\n");
    Series offscreen{"offscreen", std::vector<std::vector<Sample>>(programs.size())};
    Series xcb{"xcb", std::vector<std::vector<Sample>>(programs.size())};
    for (int round = -1; round < runs; ++round) {
        for (size_t turn = 0; turn < programs.size(); ++turn) {
            const size_t i = (turn + static_cast<size_t>(round + 1)) % programs.size();
            const Sample fromOffscreen = MeasureOffscreen(programs[i]);
            const Sample fromX11 = x11 ? MeasureX11(*x11, programs[i]) : Sample{};
            if (round < 0)
                continue;
            offscreen.samples[i].push_back(fromOffscreen);
            if (x11)
                xcb.samples[i].push_back(fromX11);
        }
    }
    PrintSeries(offscreen, programs);
    if (x11)
        PrintSeries(xcb, programs);
}
} // namespace

int main(int argc, char* argv[])
{
    try {
        Run(RunsFromArguments(argc, argv));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup: %s\n", error.what());
        return 1;
    }
}
