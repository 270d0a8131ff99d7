#pragma once
// The few things that differ between operating systems. Everything else in
// the program is portable Qt and standard C++.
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

// Appends `bytes` to the existing file `path` as a whole or not at all, and
// flushes it to disk. The file is never created or rewritten. Throws
// EFOpenError (missing, not a regular file, no access) before anything is
// written, or EInOutError (the write or flush failed, the file is cut back to
// its earlier length first; or the close failed after a complete write).
// Messages are Russian and name the file.
void AppendToExistingFile(const std::string& path, std::string_view bytes);
