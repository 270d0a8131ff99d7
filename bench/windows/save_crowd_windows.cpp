// A class saving at once, the Windows build (run under wine): `processes`
// programs each save `saves` times into one log at the same moment, with the
// program's own save and with a yardstick that polls for the lock, round by
// round in turn; saves refused as busy and how long each save took.
//   save_crowd_windows [PROCESSES [SAVES [RUNS]]]
// A member of the crowd runs as
//   save_crowd_windows --member queued|polled LOG GO TIMES SAVES
// Prints one line per kind of lock, "key=value" fields.
#ifndef NOMINMAX // the compiler may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "saving/logappend.h"

namespace fs = std::filesystem;

namespace {

// A five-line entry in Windows-1251 with CR LF, as the quiz writes it.
const std::string kEntry = "15.01.2006\r\n\xF3\xF7\xE5\xED\xE8\xEA 22\r\n95\r\n80%\r\n\r\n";

std::vector<std::wstring> Arguments()
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments(wide, wide + count);
    LocalFree(wide);
    return arguments;
}

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The program's own save; false when it was refused as busy.
bool SaveQueued(const fs::path& log)
{
    try {
        AppendToExistingFile(Utf8(log), kEntry);
        return true;
    } catch (const EFOpenError&) {
        return false;
    }
}

// The yardstick: the same append with a lock request that fails at once,
// asked again after a pause of 1 ms doubling up to 50 ms, busy after
// kLogLockWait.
bool SavePolled(const fs::path& log)
{
    using namespace std::chrono;
    const HANDLE file = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const auto deadline = steady_clock::now() + kLogLockWait;
    auto pause = milliseconds(1);
    for (;;) {
        OVERLAPPED whole{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &whole)) {
            break;
        }
        if (steady_clock::now() + pause > deadline) {
            CloseHandle(file);
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, milliseconds(50));
    }
    const LARGE_INTEGER zero{};
    DWORD written = 0;
    if (!SetFilePointerEx(file, zero, nullptr, FILE_END) ||
        !WriteFile(file, kEntry.data(), static_cast<DWORD>(kEntry.size()), &written, nullptr) ||
        !FlushFileBuffers(file) || !CloseHandle(file)) {
        std::fprintf(stderr, "the polled save failed\n");
        ExitProcess(1);
    }
    return true;
}

// One program of the crowd: waits for the file GO, saves, and writes each
// save's duration in milliseconds to TIMES, negative for a refusal as busy.
int Member(const std::vector<std::wstring>& arguments)
{
    const bool queued = arguments[2] == L"queued";
    const fs::path log = arguments[3];
    const fs::path go = arguments[4];
    const int saves = std::stoi(arguments[6]);
    while (!fs::exists(go)) {
        Sleep(1);
    }
    std::vector<double> durations;
    for (int n = 0; n < saves; ++n) {
        const auto start = std::chrono::steady_clock::now();
        const bool saved = queued ? SaveQueued(log) : SavePolled(log);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        durations.push_back(saved ? ms : -ms);
    }
    std::ofstream times{fs::path(arguments[5])};
    for (const double d : durations) {
        times << d << '\n';
    }
    return times.good() ? 0 : 1;
}

// Null when the program could not be started.
HANDLE StartMember(const std::wstring& kind, const fs::path& log, const fs::path& go,
                   const fs::path& times, int saves)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --member " + kind + L" \"" +
                           log.wstring() + L"\" \"" + go.wstring() + L"\" \"" + times.wstring() +
                           L"\" " + std::to_wstring(saves);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "a member did not start: error %lu\n", GetLastError());
        return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}

struct Round {
    int busy = 0;
    std::vector<double> durations;
    double seconds = 0;
};

// `processes` programs saving `saves` times each into an empty log, all let
// go at once.
Round MeasureCrowd(const fs::path& dir, const std::wstring& kind, int processes, int saves)
{
    const fs::path log = dir / L"rezultat.txt";
    const fs::path go = dir / L"go";
    std::ofstream(log, std::ios::trunc).close();
    fs::remove(go);
    std::vector<HANDLE> members;
    for (int p = 0; p < processes; ++p) {
        const HANDLE member =
            StartMember(kind, log, go, dir / (L"times-" + std::to_wstring(p)), saves);
        if (member == nullptr) {
            // The others would wait for the start for ever.
            for (const HANDLE started : members) {
                TerminateProcess(started, 1);
            }
            std::exit(1);
        }
        members.push_back(member);
    }
    const auto start = std::chrono::steady_clock::now();
    std::ofstream(go).close();
    Round round;
    for (const HANDLE member : members) {
        WaitForSingleObject(member, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(member, &code);
        CloseHandle(member);
        if (code != 0) {
            std::fprintf(stderr, "a member failed\n");
            std::exit(1);
        }
    }
    round.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int p = 0; p < processes; ++p) {
        std::ifstream times(dir / (L"times-" + std::to_wstring(p)));
        for (double d = 0; times >> d;) {
            round.busy += d < 0;
            round.durations.push_back(std::abs(d));
        }
    }
    const auto saved = static_cast<std::uintmax_t>(round.durations.size() - round.busy);
    if (round.durations.size() != static_cast<std::size_t>(processes * saves) ||
        fs::file_size(log) != saved * kEntry.size()) {
        std::fprintf(stderr, "the log does not hold every save that succeeded, once\n");
        std::exit(1);
    }
    return round;
}

void Print(const char* kind, int processes, int saves, const std::vector<Round>& rounds)
{
    int busy = 0;
    double seconds = 0;
    std::vector<double> durations;
    for (const Round& r : rounds) {
        busy += r.busy;
        seconds += r.seconds;
        durations.insert(durations.end(), r.durations.begin(), r.durations.end());
    }
    std::printf("crowd lock=%s processes=%d saves_each=%d runs=%zu busy=%d per_s=%.0f "
                "wait_p50_ms=%.1f wait_p99_ms=%.1f wait_max_ms=%.1f\n",
                kind, processes, saves, rounds.size(), busy,
                static_cast<double>(durations.size() - busy) / seconds, Percentile(durations, 0.5),
                Percentile(durations, 0.99), Percentile(durations, 1.0));
}

} // namespace

int main()
{
    const std::vector<std::wstring> arguments = Arguments();
    if (arguments.size() == 7 && arguments[1] == L"--member") {
        return Member(arguments);
    }
    const int processes = arguments.size() > 1 ? std::stoi(arguments[1]) : 8;
    const int saves = arguments.size() > 2 ? std::stoi(arguments[2]) : 100;
    const int runs = arguments.size() > 3 ? std::stoi(arguments[3]) : 3;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const fs::path dir =
        fs::path(temp) / (L"zachet-crowd-" + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(dir);
    std::vector<Round> queued, polled;
    for (int r = 0; r < runs; ++r) {
        // Alternate which goes first, so neither always meets a warm cache.
        if (r % 2 == 0) {
            queued.push_back(MeasureCrowd(dir, L"queued", processes, saves));
            polled.push_back(MeasureCrowd(dir, L"polled", processes, saves));
        } else {
            polled.push_back(MeasureCrowd(dir, L"polled", processes, saves));
            queued.push_back(MeasureCrowd(dir, L"queued", processes, saves));
        }
    }
    Print("queued", processes, saves, queued);
    Print("polled", processes, saves, polled);
    fs::remove_all(dir);
    return 0;
}
