#pragma once
// The delivery name of the benchmarks' entry `i` in a class folder: one of
// 30 computers, the benchmark's own account, a name unique to `i`.
#include <unistd.h>

#include <string>

#include "saving/deliveryname.h"
#include "platform/readonlyfile.h"

inline std::string BenchDeliveryName(int i, int testCode)
{
    DeliveryName name;
    name.seconds = 1700000000 + i;
    name.microseconds = i % 1000000;
    name.process = 1000 + i;
    name.random = "0123456789abcdef";
    name.computer = "pc-" + std::to_string(i % 30);
    name.testCode = testCode;
    name.user = AccountName(geteuid());
    return ComposeDeliveryName(name);
}
