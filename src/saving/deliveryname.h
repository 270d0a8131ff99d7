#pragma once
// The file name under which one saved result is delivered into a class
// folder. The name carries what the teacher's view shows beside the entry
// (when, which test, which computer, which user) and is unique without a
// lock: time, process and a random part, in the manner of maildir.
//
//   <seconds>.M<microseconds>P<process>R<random>.<computer>.<test>.<user>
//
// <seconds> count from the Unix epoch (UTC); <microseconds> has six digits;
// <random> is 16 lowercase hex digits; <test> is the two-digit code of a
// built-in test, or "t-" and the id of a teacher's test (1 to 40 letters,
// digits and '-').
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
    int testCode = 0; // 0 for a teacher's test
    std::string user;
    std::string teacherTest = {}; // a teacher's test's id; empty for a built-in test
};

// The test a result is of, as a save names it in the delivery name: a
// built-in test by its code, a teacher's test by its id.
struct DeliveryTest {
    DeliveryTest(int code) : testCode(code) {}
    static DeliveryTest Teacher(std::string id);

    int testCode = 0;
    std::string teacherTest;
};

inline constexpr std::size_t kMaxTeacherTestId = 40;
// Whether `id` may stand in a delivery name as a teacher's test's id.
bool IsDeliverableTestId(std::string_view id);

inline constexpr std::size_t kMaxEncodedField = 80;

std::string ComposeDeliveryName(const DeliveryName& name);

// Reads a name back; nullopt for anything that is not such a name (a
// stray file, an editor's backup), which the reader then skips.
std::optional<DeliveryName> ParseDeliveryName(std::string_view fileName);
