#pragma once
// The file name under which one saved result is delivered into a class
// folder. The name carries what the teacher's view shows beside the entry
// (when, which test, which computer, which user) and is unique without a
// lock: time, process and a random part, in the manner of maildir.
//
//   <seconds>.M<microseconds>P<process>R<random>.<computer>.<test>.<user>
//
// <seconds> count from the Unix epoch (UTC); <microseconds> has six digits;
// <random> is 16 lowercase hex digits; <test> is the two-digit test code.
// <computer> and <user> are UTF-8 with every byte outside A-Z a-z 0-9 _ -
// written as %HH, so no name can hold a separator, a slash or a control
// character; each is cut to at most kMaxEncodedField bytes, keeping the name
// well inside the 255 bytes that file systems allow.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct DeliveryName {
    std::int64_t seconds = 0;
    int microseconds = 0;
    std::int64_t process = 0;
    std::string random;
    std::string computer;
    int testCode = 0;
    std::string user;
};

inline constexpr std::size_t kMaxEncodedField = 80;

std::string ComposeDeliveryName(const DeliveryName& name);

// Reads a name back; nullopt for anything that is not such a name (a
// stray file, an editor's backup), which the reader then skips.
std::optional<DeliveryName> ParseDeliveryName(std::string_view fileName);
