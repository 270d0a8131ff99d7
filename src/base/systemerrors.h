#pragma once
// Russian texts for the system's error numbers (errno), so that a report
// about a file never mixes in the C library's English.
#include <string>

// The text for `errorNumber`: the reasons a save, a delivery or a read can
// meet have their own; any other number gets a general text that names it.
std::string SystemErrorText(int errorNumber);
