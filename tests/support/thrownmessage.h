#pragma once
// What a test expects an action to throw.
#include <exception>
#include <string>

#include <gtest/gtest.h>

// The message of the `Error` that `action` throws; a test failure when it
// throws nothing or something else.
template <class Error, class Action>
std::string ThrownMessage(Action action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    } catch (const std::exception& other) {
        ADD_FAILURE() << "an error of another class: " << other.what();
        return {};
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}
