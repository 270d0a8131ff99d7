/*
 * Picks the first non-empty locale variable and, if it names no language, rewrites the environment
 * for later locale set-up.
 */
#include <cstdlib>
#include <string_view>

#include "platform/language.h"

void UseProgramLanguageWhereNoneIsSet()
{
    // The locale that decides the dates, in POSIX precedence.
    const char* names[] = {"LC_ALL", "LC_TIME", "LANG"};
    std::string_view locale;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    const bool unset =
        locale.empty() || locale == "C" || locale.starts_with("C.") || locale == "POSIX";
    if (!unset) {
        return;
    }
    setenv("LANG", "ru_RU.UTF-8", 1);
    // Both outrank LANG, so a C left in either would still decide the dates.
    unsetenv("LC_ALL");
    unsetenv("LC_TIME");
}
