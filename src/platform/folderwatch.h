#pragma once
// Waiting for names to appear in one folder (inotify on Linux), or for the
// request to stop (SIGTERM, SIGINT), whichever comes first. Used by the
// collector on the server; not built for Windows.
#include <chrono>
#include <string>
#include <vector>

struct FolderEvents {
    // Names created in the folder or moved into it, in the order seen.
    std::vector<std::string> names;
    // The system dropped events: the whole folder must be looked at again.
    bool overflowed = false;
    // SIGTERM or SIGINT arrived.
    bool stop = false;
};

class FolderWatch {
public:
    // Blocks SIGTERM and SIGINT in the calling thread (so they arrive as a
    // stop request instead of ending the process) and starts watching
    // `folder`; ok() is false, with the system's reason, when it cannot.
    explicit FolderWatch(const std::string& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool ok() const { return watch_ >= 0 && signals_ >= 0; }
    const std::string& failure() const { return failure_; }

    // Waits up to `timeout` for events; returns what arrived (nothing when
    // the time ran out).
    FolderEvents Wait(std::chrono::milliseconds timeout);

private:
    int watch_ = -1;
    int signals_ = -1;
    std::string failure_;
};
