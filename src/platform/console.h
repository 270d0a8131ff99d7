#pragma once
// Text for the console, in UTF-8 inside the program.
#include <cstdio>
#include <string_view>

// Writes the UTF-8 `text` to `stream` (stdout or stderr) so that it reads
// right where it goes: as UTF-8 bytes into a file, a pipe or a terminal; on
// a Windows console through the console's own wide-character call, whatever
// its code page.
void WriteText(std::FILE* stream, std::string_view text);
