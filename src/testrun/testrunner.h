#pragma once
// One run of a teacher's test file from the pupil's start to the saved
// result: reads the file, asks the name and age, offers to take up a run of
// the same test under the same name that was cut off, shows the run window,
// keeps the journal of every answer and saves at the end.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

#include "testfile/test.h"
#include "testfile/testrunjournal.h"
#include "testrun/testrunwindow.h"
#include "testrun/testsave.h"

class TestRunner : public QObject {
    Q_OBJECT

public:
    explicit TestRunner(QString path, QObject* parent = nullptr);

    // Starts the run; `done` follows when its window was closed, or at
    // once when the file cannot be read or the pupil cancels.
    void Start();

signals:
    void done();

private:
    bool ReadTest();
    std::optional<JournalState> JournalToTakeUp();
    bool SavedAlready(std::uint64_t seed) const;
    void ShowRun(const std::optional<JournalState>& earlier);
    void Write(const std::string& line);
    void Finished();

    QString path_;
    Test test_;
    QString fileSha256_;
    TestPupil pupil_;
    JournalStart start_;
    int continued_ = 0;
    int awaySeconds_ = 0;
    bool journalBroken_ = false;
    QPointer<TestRunWindow> window_;
    QTimer journalTimer_;
};

// Runs the test file at `path` and returns the program's exit status once
// its window is closed (the program's way in for "--test FILE").
int RunTeacherTest(const QString& path);

// Wall-clock seconds since 1970.
std::int64_t WallClockSeconds();
