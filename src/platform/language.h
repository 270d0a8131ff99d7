#pragma once
// The language the programs speak where the user chose none.

// Where the environment sets no locale (none, C or POSIX), makes Russian,
// the program's own language, the locale of this process: Qt's texts, the
// date format and the numbers follow it. A locale the user set is kept. Call
// before the application object is built. On Windows the system always has
// a locale, so nothing changes there.
void UseProgramLanguageWhereNoneIsSet();
