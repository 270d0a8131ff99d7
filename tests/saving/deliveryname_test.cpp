/*
 * Checks that a delivery's fields and its file name turn into each other without loss. Most cases
 * start from one sample, change the fields in question, compose a name, parse it and compare field
 * by field. The rest pin the exact text of a name, the cutting of overlong fields, and the strings
 * the parser must turn down.
 */
#include <gtest/gtest.h>

#include <string>

#include "saving/deliveryname.h"

namespace {

// teacherTest stays unset, so names made from this sample carry the numeric test code.
DeliveryName Sample()
{
    DeliveryName name;
    name.seconds = 1797000000;
    name.microseconds = 4217;
    name.process = 31337;
    name.random = "0123456789abcdef";
    name.computer = "class-3.school.lan";
    name.testCode = 13;
    name.user = "petrov_ivan";
    return name;
}

void ExpectSame(const DeliveryName& expected, const DeliveryName& actual)
{
    EXPECT_EQ(expected.seconds, actual.seconds);
    EXPECT_EQ(expected.microseconds, actual.microseconds);
    EXPECT_EQ(expected.process, actual.process);
    EXPECT_EQ(expected.random, actual.random);
    EXPECT_EQ(expected.computer, actual.computer);
    EXPECT_EQ(expected.testCode, actual.testCode);
    EXPECT_EQ(expected.teacherTest, actual.teacherTest);
    EXPECT_EQ(expected.user, actual.user);
}

TEST(DeliveryName, ComposesTheDocumentedShape)
{
    // Microseconds are padded to six digits (4217 gives M004217), and dots in the computer name
    // become %2E, since a bare dot separates the fields.
    EXPECT_EQ(ComposeDeliveryName(Sample()),
              "1797000000.M004217P31337R0123456789abcdef.class-3%2Eschool%2Elan.13.petrov_ivan");
}

TEST(DeliveryName, ReadsBackWhatItWrote)
{
    DeliveryName name = Sample();
    // A slash would split the name into folders, and '%' is the escape sign itself, so both have
    // to be escaped to come back unchanged.
    name.user = "ученик/../x%y";
    name.computer = "ПК 1";
    const std::string composed = ComposeDeliveryName(name);
    EXPECT_EQ(composed.find('/'), std::string::npos);
    const auto parsed = ParseDeliveryName(composed);
    // Has to stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(parsed.has_value());
    ExpectSame(name, *parsed);
}

TEST(DeliveryName, NamesATeachersTestByItsIdAndReadsItBack)
{
    DeliveryName name = Sample();
    name.testCode = 0;
    // With a teacher's test the fourth field is "t-" and the id in place of the number; its
    // hyphens stand unescaped.
    name.teacherTest = "3f2a9c1e-7b4d-4e5f-9a0b-1c2d3e4f5a6b";
    const std::string composed = ComposeDeliveryName(name);
    EXPECT_EQ(composed, "1797000000.M004217P31337R0123456789abcdef.class-3%2Eschool%2Elan."
                        "t-3f2a9c1e-7b4d-4e5f-9a0b-1c2d3e4f5a6b.petrov_ivan");
    const auto parsed = ParseDeliveryName(composed);
    ASSERT_TRUE(parsed.has_value());
    ExpectSame(name, *parsed);
}

TEST(DeliveryName, LongFieldsAreCutOnWholeEscapes)
{
    DeliveryName name = Sample();
    // The letter after the z's takes two bytes in UTF-8 and lies beyond the limit, so it must
    // vanish without leaving part of an escape.
    name.user = std::string(100, 'z') + "я";
    name.computer = std::string(200, '.');
    const std::string composed = ComposeDeliveryName(name);
    // 255 bytes is the usual limit for one file name on Linux file systems.
    EXPECT_LE(composed.size(), 255u);
    const auto parsed = ParseDeliveryName(composed);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->user, std::string(kMaxEncodedField, 'z'));
    // The limit counts encoded characters: each dot takes three as %2E, so only a third as many
    // dots survive, and the division rounds down to whole escapes.
    EXPECT_EQ(parsed->computer, std::string(kMaxEncodedField / 3, '.'));
}

TEST(DeliveryName, RefusesNamesOfOtherShapes)
{
    for (const char* stray : {
             "", "notes.txt", "1797000000.M004217P31337R0123456789abcdef.host.13",
             "1797000000.M4217P31337R0123456789abcdef.host.13.user", // micro not 6 digits
             "1797000000.M004217P31337R0123456789ABCDEF.host.13.user", // upper-case random
             "1797000000.M004217P31337R0123.host.13.user", // short random
             "1797000000.M004217P31337R0123456789abcdef.host.133.user", // 3-digit test
             "1797000000.M004217P31337R0123456789abcdef.ho%2.13.user", // torn escape
             "1797000000.M004217P31337R0123456789abcdef.h st.13.user", // raw blank
             "x797000000.M004217P31337R0123456789abcdef.host.13.user",
             "1797000000.M004217P31337R0123456789abcdef.host.13.user~",
             "1797000000.M004217P31337R0123456789abcdef.host.t-.user", // no test id
             "1797000000.M004217P31337R0123456789abcdef.host.t-a_b.user", // '_' in the id
             "1797000000.M004217P31337R0123456789abcdef.host.t-%41.user", // escape in the id
             "1797000000.M004217P31337R0123456789abcdef.host.t-"
             "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.user", // 41
         }) {
        // Parsing is strict about the whole string: a missing field or a trailing '~' is enough
        // for refusal.
        EXPECT_FALSE(ParseDeliveryName(stray).has_value()) << stray;
    }
}

} // namespace
