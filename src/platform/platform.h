#pragma once
// The few things that differ between operating systems. Everything else in
// the program is portable Qt and standard C++.
#include <string>
#include <string_view>

// Process-wide settings made once at start-up (before any window exists).
void PlatformInit();

// Appends `bytes` to the existing file `path` as a whole or not at all, and
// flushes it to disk. The file is never created or rewritten. Throws
// EFOpenError (missing, not a regular file, no access) or EInOutError (the
// write or flush failed; the file is cut back to its earlier length first).
// Messages are Russian and name the file.
void AppendToExistingFile(const std::string& path, std::string_view bytes);
