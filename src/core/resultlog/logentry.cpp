#include "core/resultlog/logentry.h"

#include "core/resultlog/cp1251.h"

namespace {
constexpr const char* kLineEnd = "\r\n";
}

std::string ComposeLogEntry(const std::string& date, const std::string& name, int age, int seconds,
                            int percent)
{
    // Built whole in UTF-8 and converted once, so the file gets one
    // consistent encoding and the caller one buffer to write in one go.
    std::string utf8;
    utf8 += date + kLineEnd;
    utf8 += "имя - " + name + " возраст " + std::to_string(age) + kLineEnd;
    utf8 += "время прохождения теста " + std::to_string(seconds) + kLineEnd;
    utf8 += "результат " + std::to_string(percent) + "%" + kLineEnd;
    utf8 += kLineEnd;
    return Utf8ToCp1251(utf8);
}
