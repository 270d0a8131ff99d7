#pragma once
// Russian texts for Windows' error codes (GetLastError), so that a report
// about a file reads the same on every system, whatever the language of the
// installed Windows.
#include <string>

// The text for `code`: the codes a save, a delivery or a read can meet share
// the texts of the matching POSIX error numbers; any other code gets a
// general text that names it.
std::string WindowsErrorText(unsigned long code);
