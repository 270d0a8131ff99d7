/*
 * Runs a check in a forked child, so that root rights given up there stay intact in the test
 * program, and brings the outcome back as an exit status.
 */
#include "childprocess.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
enum : int { kPassed = 0, kFailed = 1, kNoUser = 2 };
} // namespace

int RunInChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    // `_exit` skips the exit handlers and buffered output copied from the parent.
    if (pid == 0)
        _exit(body());
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool BecomeUser(uid_t uid, gid_t gid)
{
    // The user changes last, because the group calls need root.
    return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

UserCheck RunAsOrdinaryUser(const std::function<bool()>& check)
{
    if (geteuid() != 0)
        return check() ? UserCheck::Passed : UserCheck::Failed;
    const int code = RunInChild([&check] {
        if (!BecomeUser(kNobody, kNoGroup))
            return int{kNoUser};
        return check() ? int{kPassed} : int{kFailed};
    });
    if (code == kNoUser)
        return UserCheck::CouldNotBecomeUser;
    return code == kPassed ? UserCheck::Passed : UserCheck::Failed;
}
