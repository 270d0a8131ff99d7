#include "platform/identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

SaverIdentity CurrentSaver()
{
    SaverIdentity saver;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) {
        saver.computer = host;
    }
    const uid_t uid = ::getuid();
    passwd entry{};
    passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        saver.user = found->pw_name;
    } else {
        saver.user = std::to_string(uid); // an account the system cannot name
    }
    saver.process = CurrentProcessNumber();
    return saver;
}

long long CurrentProcessNumber() { return ::getpid(); }

std::string EnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

void SetEnvironmentText(const char* name, const std::string& value)
{
    ::setenv(name, value.c_str(), 1);
}
