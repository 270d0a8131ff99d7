#pragma once
// Child processes for tests that must act as another user: CI runs as root,
// for whom permissions stop nothing.
#include <sys/types.h>

#include <functional>

// Runs `body` in a forked child and returns its exit code, or -1 when the
// child was ended by a signal.
int RunInChild(const std::function<int()>& body);

// Drops every group, then takes the group and user IDs. True on success.
bool BecomeUser(uid_t uid, gid_t gid);

enum class UserCheck { Passed, Failed, CouldNotBecomeUser };

// Runs `check` as an ordinary user: in this process when it is one, else in
// a child that has become `nobody` (65534).
UserCheck RunAsOrdinaryUser(const std::function<bool()>& check);
