#pragma once
// What a program sets up with the system as it starts, before any window
// exists.
#include <future>

// Process-wide settings made once at start-up (before any window exists),
// so that system trouble, such as a file-size limit, comes back as an error
// report instead of ending the program or opening a system dialog.
void PlatformInit();

// Starts loading the system's font configuration on a helper thread, where it
// overlaps with connecting to the display. Wait for it before the first text
// is measured; otherwise the toolkit would load it a second time.
std::future<void> PreloadFontConfiguration();
