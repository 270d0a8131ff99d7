#pragma once
// Before a teacher's test: the pupil's name and age, the age checked as the
// test selection window checks it, and today's date as the entry will
// show it.
#include <QDialog>

#include "testrun/testsave.h"

class QLabel;
class QLineEdit;

class TestStartWindow : public QDialog {
    Q_OBJECT

public:
    TestStartWindow(const QString& testTitle, QWidget* parent = nullptr);

    const TestPupil& pupil() const { return pupil_; }

private:
    void Begin();

    QLineEdit* name_ = nullptr;
    QLineEdit* age_ = nullptr;
    QLabel* problem_ = nullptr;
    TestPupil pupil_;
};

// Today's date in the locale's short format, as the built-in tests log it.
QString TodayText();
