#pragma once
// The teacher's tests a pupil may take, by title: those in the class's
// tests folder and in the working folder's tests/.
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;

// The folders the list looks in: the "tests_folder" of the classroom
// settings file at `settingsPath`, or without one the class folder's tests/
// (when a class folder is set), then the working folder's tests/.
QStringList TestFolders(const QString& settingsPath);

struct ListedTest {
    QString title;
    QString path;
};
// The readable test files (*.ztest) of `folders`, by title; at most
// kMaxListedTests, and files that cannot be read are left out.
std::vector<ListedTest> ListTests(const QStringList& folders);
inline constexpr int kMaxListedTests = 500;

class TestListWindow : public QWidget {
    Q_OBJECT

public:
    explicit TestListWindow(QStringList folders, QWidget* parent = nullptr);

    // Reads the folders again.
    void Refresh();

signals:
    void chosen(const QString& path);
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Choose();

    QStringList folders_;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
};

// The program's way in for "--tests": the list, a run of the test chosen,
// the list again, until the list is closed.
int RunTestList(const QString& settingsPath);
