#pragma once
// Windows only: where a program keeps the data of every user of the
// computer.
#include <string>

// The machine's program data folder (%ProgramData%, C:\ProgramData on a
// standard install) as UTF-8; empty when the system names none.
std::string MachineProgramDataFolder();
