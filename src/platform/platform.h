#pragma once
// The few things that differ between operating systems. Everything else in
// the program is portable Qt and standard C++.
#include <chrono>
#include <future>
#include <string>
#include <string_view>

// Process-wide settings made once at start-up (before any window exists),
// so that system trouble, such as a file-size limit, comes back as an error
// report instead of ending the program or opening a system dialog.
void PlatformInit();

// Starts loading the system's font configuration on a helper thread, where it
// overlaps with connecting to the display. Wait for it before the first text
// is measured; otherwise the toolkit would load it a second time.
std::future<void> PreloadFontConfiguration();

// How long a save waits for another program that is saving into the same
// result log.
inline constexpr std::chrono::seconds kLogLockWait{3};

// Appends `bytes` to the existing file `path` as a whole or not at all, and
// flushes it to disk. The file is never created or rewritten. Every append
// holds an exclusive lock on the whole file, so programs sharing one log,
// on one computer or over a network folder, never mix or erase each other's
// entries. Throws EFOpenError (missing, not a regular file, no access, still
// locked by another program after kLogLockWait) before anything is written,
// or EInOutError (the write or flush failed, the file is cut back to its
// length before this append first; or the close failed after a complete
// write). Messages are Russian and name the file.
void AppendToExistingFile(const std::string& path, std::string_view bytes);

// Who is saving: the computer's name, the user's login name and this
// process's number, for the names of entries delivered into a class folder.
struct SaverIdentity {
    std::string computer;
    std::string user;
    long long process = 0;
};
SaverIdentity CurrentSaver();

// The value of an environment variable as UTF-8; empty when it is not set.
std::string EnvironmentText(const char* name);

// Who may read a delivered file besides nobody else: the class folder's
// group (the teacher), or only its owner (the pupil's own outbox).
enum class DeliveryReaders { FolderGroup, OwnerOnly };

// Delivers `bytes` as the file <folder>/new/<name> in the manner of maildir:
// written whole under a name of its own in <folder>/tmp/, flushed to disk,
// then renamed into new/, so a reader never sees part of it and no lock is
// needed, locally or on a network share. Both subfolders must exist. Throws
// EInOutError (Russian, naming the folder) and leaves nothing behind when
// any step fails.
void DeliverFile(const std::string& folder, const std::string& name,
                 std::string_view bytes, DeliveryReaders readers);

// Where the environment sets no locale (none, C or POSIX), makes Russian,
// the program's own language, the locale of this process: Qt's texts, the
// date format and the numbers follow it. A locale the user set is kept. Call
// before the application object is built. On Windows the system always has
// a locale, so nothing changes there.
void UseProgramLanguageWhereNoneIsSet();
