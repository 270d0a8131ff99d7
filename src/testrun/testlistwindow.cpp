/*
 * Lists the teacher's tests by title and runs the one chosen. TestListWindow only announces a
 * choice or its closing; RunTestList connects these to a TestRunner and to the end of the program.
 * The list is hidden during a run, then read again and shown, so the event loop lasts until the
 * list is closed.
 */
#include "testrun/testlistwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "base/errors.h"
#include "saving/classfoldersetting.h"
#include "testfile/testfiles.h"
#include "testrun/testrunner.h"
#include "testrun/testsave.h"

QStringList TestFolders(const QString& settingsPath)
{
    const QString shared = QString::fromStdString(ClassTestsFolder(
        settingsPath.toStdString(), qEnvironmentVariable(kClassFolderVariable).toStdString()));
    QStringList folders;
    if (!shared.isEmpty())
        folders << shared;
    // A relative path, so it follows the working directory. It is added even when there is a
    // shared folder, and comes after it.
    folders << QStringLiteral("tests");
    return folders;
}

std::vector<ListedTest> ListTests(const QStringList& folders)
{
    std::vector<ListedTest> tests;
    for (const QString& folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList(
            {QStringLiteral("*.ztest")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo& file : files) {
            // The cap counts tests listed, not files tried, and is shared by the folders in order:
            // with 480 from the first, the second can add 20.
            if (int(tests.size()) >= kMaxListedTests)
                break;
            try {
                // The absolute path keeps the entry valid even if the working directory changes
                // before the test is chosen.
                tests.push_back({ReadTestFile(file.filePath()).title, file.absoluteFilePath()});
            } catch (const Exception&) {
                // Not a test this program can run: not listed.
            }
        }
    }
    QCollator byTitle;
    // Stable, so tests with equal titles stay in folder order, and by file name within a folder.
    std::stable_sort(tests.begin(), tests.end(), [&](const ListedTest& a, const ListedTest& b) {
        return byTitle.compare(a.title, b.title) < 0;
    });
    return tests;
}

TestListWindow::TestListWindow(QStringList folders, QWidget* parent)
    : QWidget(parent), folders_(std::move(folders))
{
    setWindowTitle(QStringLiteral("Зачёт: тесты учителя"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("&Тесты:"), this);
    list_ = new QListWidget(this);
    list_->setAccessibleName(QStringLiteral("Тесты учителя"));
    caption->setBuddy(list_);
    // Built from the member, since the parameter has already been moved from.
    empty_ = new QLabel(QStringLiteral("Тестов учителя не найдено. Их ищут в папках: ") +
                            folders_.join(QStringLiteral(", ")),
                        this);
    empty_->setWordWrap(true);
    layout->addWidget(caption);
    layout->addWidget(list_);
    layout->addWidget(empty_);
    auto* buttons = new QHBoxLayout;
    auto* start = new QPushButton(QStringLiteral("Начать"), this);
    auto* close = new QPushButton(QStringLiteral("Выход"), this);
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(start, &QPushButton::clicked, this, &TestListWindow::Choose);
    connect(list_, &QListWidget::itemActivated, this, &TestListWindow::Choose);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(600, 480);
    // Comes last because it fills list_ and shows or hides empty_, which must both exist.
    Refresh();
}

void TestListWindow::Refresh()
{
    list_->clear();
    for (const ListedTest& test : ListTests(folders_)) {
        auto* item = new QListWidgetItem(test.title, list_);
        item->setData(Qt::UserRole, test.path);
    }
    empty_->setVisible(list_->count() == 0);
    // Read with the empty list as the focus comes to it.
    list_->setAccessibleDescription(list_->count() == 0 ? empty_->text() : QString());
    // With an empty list this selects nothing, and Choose then emits nothing.
    list_->setCurrentRow(0);
    list_->setFocus();
}

void TestListWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Hiding the window sends no close event, so hiding the list for a run does not emit this and
    // end the program.
    emit closed();
}

void TestListWindow::Choose()
{
    if (const QListWidgetItem* item = list_->currentItem())
        emit chosen(item->data(Qt::UserRole).toString());
}

int RunTestList(const QString& settingsPath)
{
    // The list is hidden while a test runs: closing the run window must not
    // end the program, closing the list does.
    QApplication::setQuitOnLastWindowClosed(false);
    TestListWindow list(TestFolders(settingsPath));
    QObject::connect(&list, &TestListWindow::closed, qApp, &QCoreApplication::quit);
    QObject::connect(&list, &TestListWindow::chosen, &list, [&list](const QString& path) {
        list.hide();
        // The list owns the runner, so one still alive when the list is destroyed goes with it.
        auto* runner = new TestRunner(path, &list);
        // Connected before Start(), so that a runner finishing at once is not missed.
        QObject::connect(runner, &TestRunner::done, &list, [&list, runner] {
            // Not deleted directly, because this code runs inside a signal of the runner itself.
            runner->deleteLater();
            list.Refresh();
            list.show();
        });
        runner->Start();
    });
    list.show();
    DeliverWaitingResults();
    return QApplication::exec();
}
