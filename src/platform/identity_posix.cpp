#include "platform/identity.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

namespace {

// The groups this process runs with, its effective one included.
std::vector<gid_t> ProcessGroups()
{
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(std::size_t(std::max(count, 0)));
    const int got = groups.empty() ? 0 : ::getgroups(count, groups.data());
    groups.resize(std::size_t(std::max(got, 0)));
    groups.push_back(::getegid());
    return groups;
}

// Whether the account's entry in the group database names `group`, as the
// next login would grant it.
bool AccountInGroup(gid_t group)
{
    passwd entry{};
    passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    // A member of many groups: the list is asked for again at the size it says.
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    while (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        if (count <= int(groups.size()) || count > 65536)
            return false;
        groups.resize(std::size_t(count));
    }
    groups.resize(std::size_t(count));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// A group the system cannot name is told by its number.
std::string GroupName(gid_t group)
{
    struct group entry {};
    struct group* found = nullptr;
    std::string buffer(65536, '\0');
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(group);
}

} // namespace

std::string GroupAwaitingLogin(const std::string& utf8Path)
{
    struct stat status {};
    if (::lstat(utf8Path.c_str(), &status) != 0)
        return {};
    const std::vector<gid_t> process = ProcessGroups();
    if (std::find(process.begin(), process.end(), status.st_gid) != process.end())
        return {};
    return AccountInGroup(status.st_gid) ? GroupName(status.st_gid) : std::string();
}
