#pragma once
// Pieces of the picture reports shared by loading and decoding.
#include <string>
#include <string_view>

// A file name or an extension as the reports quote it.
inline std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }
