#include "platform/language.h"

// Windows always has a user locale; it is kept.
void UseProgramLanguageWhereNoneIsSet() {}
