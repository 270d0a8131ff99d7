#pragma once
// Peak memory of a process as the kernel counts it.
#include <sys/types.h>

// The "VmHWM" line of /proc/<pid>/status (peak resident set), in KiB; -1 when
// the process is gone or the line is missing.
long PeakRssKib(pid_t pid);
long OwnPeakRssKib();
