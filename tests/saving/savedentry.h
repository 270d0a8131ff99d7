#pragma once
// The bytes of one saved entry for the class folder tests; entries differ
// in the name line, like the log's own.
#include <string>

inline std::string SavedEntry(const std::string& tag)
{
    return "15.01.2006\r\n\xE8\xEC\xFF - " + tag + " 22\r\n\r\n";
}
