#pragma once
// The bytes of a log entry as the program writes them (Windows-1251, CR LF),
// prepared here because the Windows tests are built without the Qt-based
// code page conversion.
#include <string>

inline std::string EntryBytes(const std::string& asciiName)
{
    return "15.01.2006\r\n"
           "\xE8\xEC\xFF - " +
           asciiName +
           " \xE2\xEE\xE7\xF0\xE0\xF1\xF2 22\r\n"
           "\xE2\xF0\xE5\xEC\xFF \xEF\xF0\xEE\xF5\xEE\xE6\xE4\xE5\xED\xE8\xFF \xF2\xE5\xF1\xF2\xE0 "
           "95\r\n"
           "\xF0\xE5\xE7\xF3\xEB\xFC\xF2\xE0\xF2 80%\r\n"
           "\r\n";
}
