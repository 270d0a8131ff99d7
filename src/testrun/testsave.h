#pragma once
// The end of a run of a teacher's test: its result saved as the built-in
// tests' are (the log, the class folder and its outbox, the run record
// beside the entry), or for a pupils' copy its run record alone.
#include <QString>

#include "testfile/test.h"
#include "testfile/testrun.h"

struct TestPupil {
    QString name;
    int age = 0;
    QString date; // in the locale's short format
};

// Results that waited in the outbox go out on a thread of their own, as at
// the quiz's start.
void DeliverWaitingResults();

// Saves and returns what the window says of it, in Russian.
QString SaveTestRun(const Test& test, const TestPupil& pupil, TestRunRecord record);
