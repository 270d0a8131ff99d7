#pragma once
// The test's settings, the same the file holds: title, shuffling, the time
// limit, the grade thresholds and what the pupil sees at the end.
#include <QDialog>

#include "testfile/test.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    SettingsDialog(const QString& title, const TestSettings& settings, QWidget* parent = nullptr);

    QString title() const;
    TestSettings settings() const;

private:
    QSpinBox* Spin(int from, int to, int value, const QString& name);

    TestSettings start_;
    QLineEdit* title_ = nullptr;
    QCheckBox* shuffleQuestions_ = nullptr;
    QCheckBox* shuffleOptions_ = nullptr;
    QSpinBox* minutes_ = nullptr;
    QSpinBox* five_ = nullptr;
    QSpinBox* four_ = nullptr;
    QSpinBox* three_ = nullptr;
    QComboBox* endView_ = nullptr;
};
