#pragma once
// Texts of the errors raised while appending to the result log. Every
// operating system's file code builds them here, so the user reads the same
// words everywhere.
#include <cstddef>
#include <string>

enum class AppendFailure {
    NotFound,
    AccessDenied,
    NotRegularFile,
    OpenFailed,
    Busy,
    WriteFailed,
    FlushFailed,
    CloseFailed,
};

// A Russian sentence naming `path`; a non-empty `reason` (the system's own
// words, or a count of bytes) follows after a colon.
std::string AppendErrorText(AppendFailure failure, const std::string& path,
                            const std::string& reason = {});

// The reason for giving up on a log that other programs kept replacing by
// renaming another file into its place while the save waited for it.
inline constexpr const char* kReplacedWhileWaiting =
    "пока сохранение ждало очереди, файл несколько раз заменили другим";

// The reason for a write that stored only part of the entry.
std::string ShortWriteReason(std::size_t written, std::size_t total);

// `reason`, extended by the news that the file could not be cut back to its
// earlier length (so part of the entry may have stayed in it).
std::string WithCutBackFailure(const std::string& reason, const std::string& cutBackReason);

// A delivery into the folder `folder` (a class folder or the local outbox)
// failed; `reason` says at which step and why.
std::string DeliveryErrorText(const std::string& folder, const std::string& reason);
