#pragma once
// The result log is read by Windows programs that expect the Cyrillic code
// page Windows-1251, while the program keeps its texts in UTF-8.
#include <string>
#include <string_view>

// Converts UTF-8 text to Windows-1251, one byte per character. A character
// that code page lacks, and each byte that is not valid UTF-8, becomes '?', so any
// input gives a result.
std::string Utf8ToCp1251(std::string_view utf8);

// The character of one Windows-1251 byte; all lie in Unicode's first plane,
// so one UTF-16 unit holds it. The one unassigned byte, 0x98, gives U+FFFD.
char16_t Cp1251ToUnicode(unsigned char byte);
