#pragma once
// One entry of the result log "rezultat.txt", as the bytes to append.
#include <string>

// Returns the five lines of an entry in Windows-1251, each ending CR LF:
//   <date>
//   имя - <name> возраст <age>
//   время прохождения теста <seconds>
//   результат <percent>%
//   (empty)
// `date` is already formatted by the caller; `date` and `name` are UTF-8.
// Numbers are plain decimal.
std::string ComposeLogEntry(const std::string& date, const std::string& name, int age, int seconds,
                            int percent);
