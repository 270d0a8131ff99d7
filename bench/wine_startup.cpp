// Start-up of the Windows quiz under wine against the Windows yardstick (a
// plain Qt program with the same three windows, built the same way), from
// the start of `wine PROGRAM.exe` to its first window mapped and painted on
// the X display, as bench/startup.cpp measures the Linux programs under X11:
// wall time and CPU time (the Windows process's, all its threads; wine's
// server, shared by both, is not counted). The programs take turns, which
// one goes first alternates, and one round first is a warm-up; ratios are
// taken within a round.
//   wine_startup [--runs N] QUIZ.exe YARDSTICK.exe
// Needs DISPLAY (an Xvfb started with -br) and a ready wine prefix; run by
// bench/windows/startup_wine.sh.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "launch.h"
#include "stats.h"
#include "x11watch.h"

namespace {

constexpr auto kGiveUpAfter = std::chrono::seconds(60);
constexpr const char* kWine = "/usr/bin/wine";

struct Samples {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
};

void Measure(X11Watch& watch, const std::string& program, Samples* into)
{
    watch.Forget();
    LaunchedProgram launched({kWine, program}, {}, false);
    const auto deadline = launched.started() + kGiveUpAfter;
    // Under wine a window may be mapped and gone again before a pixel of it
    // can be read; the program's window is the first that stays.
    unsigned long window = 0;
    do {
        window = watch.WaitForMap(deadline);
        if (window == 0)
            throw std::runtime_error(program + ": no window painted");
    } while (!watch.WaitForPaint(window, deadline));
    const double wallMs =
        std::chrono::duration<double, std::milli>(Clock::now() - launched.started()).count();
    const double cpuMs = launched.Kill();
    if (!watch.WaitForDestroy(window, Clock::now() + kGiveUpAfter))
        throw std::runtime_error(program + ": window outlived its program");
    if (into != nullptr) {
        into->wallMs.push_back(wallMs);
        into->cpuMs.push_back(cpuMs);
    }
}

double Lowest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

double Highest(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

void PrintFigure(const char* key, const std::vector<double>& values)
{
    std::printf(" %s=%.0f %s_min=%.0f %s_max=%.0f", key, Median(values), key, Lowest(values), key,
                Highest(values));
}

void PrintRatio(const char* key, const std::vector<double>& ratios)
{
    std::printf(" %s=%.2f %s_min=%.2f %s_max=%.2f", key, Median(ratios), key, Lowest(ratios), key,
                Highest(ratios));
}

void Run(int runs, const std::string& quiz, const std::string& yardstick)
{
    const std::unique_ptr<X11Watch> watch = X11Watch::Connect();
    if (!watch)
        throw std::runtime_error("no X display: set DISPLAY to an Xvfb started with -br");
    Samples ours, theirs;
    for (int round = -1; round < runs; ++round) {
        const bool counted = round >= 0;
        const bool quizFirst = round % 2 == 0;
        Measure(*watch, quizFirst ? quiz : yardstick,
                counted ? (quizFirst ? &ours : &theirs) : nullptr);
        Measure(*watch, quizFirst ? yardstick : quiz,
                counted ? (quizFirst ? &theirs : &ours) : nullptr);
    }
    std::printf("wine_startup program=Project1 runs=%d", runs);
    PrintFigure("wall_ms", ours.wallMs);
    PrintFigure("cpu_ms", ours.cpuMs);
    std::printf("\nwine_startup program=plain_forms runs=%d", runs);
    PrintFigure("wall_ms", theirs.wallMs);
    PrintFigure("cpu_ms", theirs.cpuMs);
    std::printf("\nwine_startup against=plain_forms");
    PrintRatio("wall_ratio", Ratios(ours.wallMs, theirs.wallMs));
    PrintRatio("cpu_ratio", Ratios(ours.cpuMs, theirs.cpuMs));
    std::printf("\n");
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        int runs = 15;
        int first = 1;
        if (argc > 2 && std::string(argv[1]) == "--runs") {
            runs = std::atoi(argv[2]);
            first = 3;
        }
        if (argc - first != 2 || runs < 1)
            throw std::invalid_argument("usage: wine_startup [--runs N] QUIZ.exe YARDSTICK.exe");
        Run(runs, argv[first], argv[first + 1]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "wine_startup: %s\n", error.what());
        return 1;
    }
}
