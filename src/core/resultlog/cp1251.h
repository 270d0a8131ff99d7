#pragma once
// The result log is read by Windows programs that expect the Cyrillic code
// page Windows-1251, while the program keeps its texts in UTF-8.
#include <string>
#include <string_view>

// Converts UTF-8 text to Windows-1251, one byte per character. A character
// that code page lacks, and each byte that is not valid UTF-8, becomes '?', so any
// input gives a result.
std::string Utf8ToCp1251(std::string_view utf8);

// Windows-1251 to UTF-8; every byte gives one character (the one unassigned
// byte, 0x98, gives U+FFFD).
std::string Cp1251ToUtf8(std::string_view cp1251);
