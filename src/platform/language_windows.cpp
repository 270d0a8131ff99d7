#include "platform/platform.h"

// Windows always has a user locale; it is kept.
void UseProgramLanguageWhereNoneIsSet() {}
