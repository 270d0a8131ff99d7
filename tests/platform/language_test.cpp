// Where no locale is set the programs speak Russian; a locale the user set
// is kept.
#include "platform/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A null pointer means the variable is absent, which differs from one set to an empty string.
struct Locale {
    const char* all;
    const char* time;
    const char* lang;
};

void Set(const char* name, const char* value)
{
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
}

std::string Get(const char* name)
{
    // The marker lets a check tell an absent variable from an empty one.
    const char* value = std::getenv(name);
    return value == nullptr ? "(unset)" : value;
}

// Sets or removes all three, so nothing is left over from the case before.
void Apply(const Locale& locale)
{
    Set("LC_ALL", locale.all);
    Set("LC_TIME", locale.time);
    Set("LANG", locale.lang);
}

} // namespace

TEST(Language, NoLocaleMeansRussian)
{
    // LC_ALL outranks LC_TIME, and both outrank LANG. So "POSIX" or "C" in them hides the German
    // LANG, and they must be gone for the Russian LANG to take effect.
    const Locale unsetCases[] = {
        {nullptr, nullptr, nullptr},       {"", "", ""},
        {nullptr, nullptr, "C"},           {nullptr, nullptr, "C.UTF-8"},
        {"POSIX", nullptr, "de_DE.UTF-8"}, {nullptr, "C", "de_DE.UTF-8"},
    };
    for (const Locale& locale : unsetCases) {
        Apply(locale);
        UseProgramLanguageWhereNoneIsSet();
        EXPECT_EQ(Get("LANG"), "ru_RU.UTF-8");
        EXPECT_EQ(Get("LC_ALL"), "(unset)");
        EXPECT_EQ(Get("LC_TIME"), "(unset)");
    }
}

TEST(Language, TheUsersLocaleIsKept)
{
    // In the second case LC_ALL names a real locale and wins, so even the "C" in LANG must stay
    // untouched.
    const Locale setCases[] = {
        {nullptr, nullptr, "en_GB.UTF-8"},
        {"de_DE.UTF-8", nullptr, "C"},
        {nullptr, "en_US.UTF-8", nullptr},
        {nullptr, nullptr, "ru_RU.UTF-8"},
    };
    for (const Locale& locale : setCases) {
        Apply(locale);
        UseProgramLanguageWhereNoneIsSet();
        EXPECT_EQ(Get("LC_ALL"), locale.all == nullptr ? "(unset)" : locale.all);
        EXPECT_EQ(Get("LC_TIME"), locale.time == nullptr ? "(unset)" : locale.time);
        EXPECT_EQ(Get("LANG"), locale.lang == nullptr ? "(unset)" : locale.lang);
    }
}
