#pragma once
// Saved results delivered into a class folder, where the teacher collects a
// whole classroom's entries. An administrator names the folder (the program
// passes its setting in ZACHET_CLASS_FOLDER); without it nothing here does
// anything.
// When the folder cannot be reached the entry waits in the outbox, a local
// folder of the same layout in the working folder, and goes out with the
// next save or the next start.
#include <optional>
#include <string>
#include <string_view>

#include "classfolder/classfoldersetting.h"

inline constexpr const char* kOutboxFolder = "outbox";

class ClassFolder {
public:
    ClassFolder(std::string folder, std::string outbox);

    // The class folder named in the environment, with the outbox in the
    // working folder; nullopt when none is named.
    static std::optional<ClassFolder> FromEnvironment();

    // Delivers the waiting entries, then `entry` (the bytes of one log
    // entry) under a new unique name. When the folder cannot be reached the
    // entry is kept in the outbox and EInOutError says so in Russian.
    void Deliver(std::string_view entry, int testCode) const;

    // Delivers the entries waiting in the outbox; stops quietly at the
    // first one the folder does not take, leaving it and the rest waiting.
    // Returns how many went out.
    int DeliverWaiting() const;

private:
    // Throws EInOutError at the first entry that cannot be delivered.
    int DeliverWaitingOrThrow() const;

    std::string folder_;
    std::string outbox_;
};
