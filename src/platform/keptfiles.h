#pragma once
// The file calls of the collector on the server, which keeps each delivery
// for the teacher in a folder of its own (see collector/collector.h); POSIX
// only, beside the calls a save is made of (files.h).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

using WallTime = std::chrono::system_clock::time_point;

// Writes `bytes` as the new file `path` (which must not exist; a link there
// is not followed), readable by its owner and group only (0640, whatever
// the umask), with `modifiedAt` as its modification time; FlushFile puts it
// on disk. Removes what it made when a step fails.
FileError WriteKeptFile(const std::string& path, std::string_view bytes, WallTime modifiedAt);

// Flushes the file at `path` (not followed through a link) to disk:
// several files written first and flushed one after the other share the
// file system's journal commits.
FileError FlushFile(const std::string& path);

// The modification time of what is at `path`, to the nanosecond, without
// following a link there.
std::optional<WallTime> ModifiedAt(const std::string& path);

// Opens the journal `path` for reading and appending, made 0640 when
// missing (never through a link), and locks it for this process alone
// without waiting: Busy when another program holds it.
FileHandle OpenJournal(const std::string& path, FileError& error);

// Flushes the file's bytes, and its size, to disk (not its times).
FileError FlushData(FileHandle file);

// Removes what is at `path` without opening it: a file, a link, a FIFO or
// a device, or an empty folder.
FileError RemoveAnything(const std::string& path);

// Makes the folder `path` for its owner and group only (0750).
FileError MakeGroupFolder(const std::string& path);

// The permission bits (the lowest 12) of the folder at `path`; nullopt
// when nothing is there or it is not a folder.
std::optional<unsigned> FolderMode(const std::string& path);

// Whether this process has root's rights.
bool RunsAsRoot();
