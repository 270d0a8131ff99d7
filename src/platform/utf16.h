#pragma once
// Windows only: the program's UTF-8 text as Windows' wide calls take it
// (paths, environment names), and their UTF-16 answers back.
#include <string>

std::wstring Widen(const std::string& utf8);
// `length` characters of `wide`, or up to its L'\0' when -1.
std::string Narrow(const wchar_t* wide, int length = -1);
