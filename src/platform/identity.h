#pragma once
// Who is saving, and what the environment says: for the names of entries
// delivered into a class folder and for the class folder's setting.
#include <string>

// Who is saving: the computer's name, the user's login name and this
// process's number, for the names of entries delivered into a class folder.
struct SaverIdentity {
    std::string computer;
    std::string user;
    long long process = 0;
};
SaverIdentity CurrentSaver();

// This process's number alone, which costs no look-up.
long long CurrentProcessNumber();

// The value of an environment variable as UTF-8; empty when it is not set.
std::string EnvironmentText(const char* name);

// Sets an environment variable of this process to the UTF-8 `value`, for
// this program's own later readings and the programs it starts.
void SetEnvironmentText(const char* name, const std::string& value);
// The name of the group that owns `utf8Path` (not followed when a link)
// when this account is a member of it but this process is not: the account
// was added to the group after it logged in, and a new login would bring
// it. Empty otherwise, and where the system has no such groups.
std::string GroupAwaitingLogin(const std::string& utf8Path);
