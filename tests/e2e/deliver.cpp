// Delivers one entry into a class folder as the quiz does: written under its
// delivery name into tmp/, then renamed into new/.
//
//   e2e_deliver FOLDER SECONDS COMPUTER TEST USER DATE NAME AGE TIME PERCENT
//
// Texts are UTF-8; the entry's bytes are Windows-1251 with CR LF.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "saving/deliveryname.h"
#include "core/resultlog/logentry.h"

int main(int argc, char* argv[])
{
    if (argc != 11) {
        std::fprintf(
            stderr,
            "usage: e2e_deliver FOLDER SECONDS COMPUTER TEST USER DATE NAME AGE TIME PERCENT\n");
        return 2;
    }
    DeliveryName name;
    name.seconds = std::atoll(argv[2]);
    name.microseconds = 0;
    name.process = 1;
    name.random = "0123456789abcdef";
    name.computer = argv[3];
    name.testCode = std::atoi(argv[4]);
    name.user = argv[5];
    const std::string entry = ComposeLogEntry(argv[6], argv[7], std::atoi(argv[8]),
                                              std::atoi(argv[9]), std::atoi(argv[10]));
    const std::filesystem::path folder = argv[1];
    const std::string file = ComposeDeliveryName(name);
    {
        std::ofstream out(folder / "tmp" / file, std::ios::binary);
        out << entry;
        if (!out.flush())
            return 1;
    }
    std::filesystem::rename(folder / "tmp" / file, folder / "new" / file);
    return 0;
}
