/*
 * Carries one run of a test from the file to the saved result, with a journal on disk so that a
 * run cut off can go on. RunTeacherTest starts the event loop; Start then reads the test, asks for
 * the pupil, looks for a journal and opens the window. The run's seed ties this together: it draws
 * the questions again on resuming and for the record, and finds the run among those saved. ShowRun
 * must fill start_ before Write, which takes the journal's path from it. From then on the window's
 * signals and a timer drive the object.
 */
#include "testrun/testrunner.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRandomGenerator>

#include "base/errors.h"
#include "base/workingfolder.h"
#include "platform/identity.h"
#include "saving/logappend.h"
#include "testfile/testcontainer.h"
#include "testfile/testfiles.h"
#include "testrun/teststartwindow.h"

namespace {

QString Account() { return QString::fromStdString(CurrentSaver().user); }

// A journal that is not one the program wrote (edited, cut, a link or a
// FIFO put in its place) is moved aside, not lost, and the run begins anew.
void SetAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".damaged");
    // QFile::rename does not overwrite, so an earlier file set aside goes first; one such file is
    // kept for a journal.
    QFile::remove(aside);
    // The path has to be free afterwards, as the new run appends to the same name; where renaming
    // fails, the journal is deleted.
    if (!QFile::rename(path, aside))
        QFile::remove(path);
}

} // namespace

int RunTeacherTest(const QString& path)
{
    // The start dialog closes before the run window exists, so the program's end hangs on `done`
    // and not on the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    TestRunner runner(path);
    // `done` can come from the window's own destruction; queued, the quit waits until that has
    // unwound.
    QObject::connect(&runner, &TestRunner::done, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &runner, &TestRunner::Start);
    DeliverWaitingResults();
    return QApplication::exec();
}

// The run records a pupil's computer gathers stay far below this.
constexpr std::int64_t kMaxRecordsBytes = 256LL << 20;

std::int64_t WallClockSeconds() { return QDateTime::currentSecsSinceEpoch(); }

TestRunner::TestRunner(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

void TestRunner::Start()
{
    if (!ReadTest())
        return emit done();
    TestStartWindow start(test_.title);
    if (start.exec() != QDialog::Accepted)
        return emit done();
    pupil_ = start.pupil();
    // A trial draw, with any seed, just to see that the test gives questions: the window shows
    // item 0 as it is made. The run itself is drawn in ShowRun with its own seed.
    if (DrawRun(test_, 0).empty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Зачёт"),
                              QStringLiteral("В тесте «%1» нет вопросов.").arg(test_.title));
        return emit done();
    }
    ShowRun(JournalToTakeUp());
}

bool TestRunner::ReadTest()
{
    try {
        const QByteArray bytes = ReadBoundedFile(path_, kMaxTestFileBytes);
        test_ = ReadTestContainer(bytes, path_);
        // The hash is of the same bytes that were parsed. JournalToTakeUp compares it, since a
        // seed and item numbers from the journal fit just the file they were made with.
        fileSha256_ = Sha256Hex(bytes);
        return true;
    } catch (const Exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Зачёт"), QString::fromUtf8(error.what()));
        return false;
    }
}

std::optional<JournalState> TestRunner::JournalToTakeUp()
{
    const QString path = JournalPath(test_.id, pupil_.name);
    // exists() follows links and is false for one that leads nowhere, so links are asked about
    // separately and not taken for a missing journal.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return std::nullopt;
    std::optional<JournalState> state;
    QString problem;
    try {
        state = ReadJournal(ReadBoundedFile(path, kMaxJournalBytes));
        if (!state)
            problem = QStringLiteral("он повреждён");
    } catch (const Exception& error) {
        problem = QString::fromUtf8(error.what());
    }
    if (state && state->start.testFileSha256 != fileSha256_)
        problem = QStringLiteral("файл теста изменился с тех пор");
    if (state && state->start.account != Account())
        problem = QStringLiteral("его начала другая учётная запись");
    if (!problem.isEmpty()) {
        SetAside(path);
        QMessageBox::warning(
            nullptr, QStringLiteral("Зачёт"),
            QStringLiteral("Начатый тест не продолжить: %1. Тест начнётся "
                           "заново; прежние ответы сохранены в файле «%2».")
                .arg(problem, QFileInfo(path).absoluteFilePath() + QStringLiteral(".damaged")));
        return std::nullopt;
    }
    // The journal was marked as saving before the record was written. If the record is there, the
    // run was cut off between saving and removing the journal, so the journal goes without a
    // question; if not, the run is offered again.
    if (state->saving && SavedAlready(state->start.seed)) {
        QFile::remove(path);
        return std::nullopt;
    }
    const auto answer = QMessageBox::question(
        nullptr, QStringLiteral("Зачёт"),
        QStringLiteral("Продолжить начатый тест?\nОтветов дано: %1.").arg(state->answers.size()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return state;
    // A run declined is moved away too, or the new run's lines would be appended to its journal.
    SetAside(path);
    return std::nullopt;
}

bool TestRunner::SavedAlready(std::uint64_t seed) const
{
    try {
        return HoldsRunRecord(
            ReadBoundedFile(QString::fromLatin1(kRunRecordFile), kMaxRecordsBytes), test_.id, seed);
    } catch (const Exception&) {
        return false; // unreadable: offered again rather than lost
    }
}

void TestRunner::ShowRun(const std::optional<JournalState>& earlier)
{
    TestRunWindow::Start start;
    if (earlier) {
        start_ = earlier->start;
        continued_ = earlier->continued + 1;
        // A clock set back gives 0, not a negative time. With lastAt 1000 and now 1090, 90 seconds
        // are added to the time away so far.
        const int away = int(std::max<std::int64_t>(0, WallClockSeconds() - earlier->lastAt));
        awaySeconds_ = earlier->awaySeconds + away;
        // The journal keeps answers by item number, so they fit only if the saved seed draws the
        // same items in the same order.
        start.items = DrawRun(test_, start_.seed);
        start.responses.resize(start.items.size());
        for (const auto& [item, response] : earlier->answers) {
            // With 6 items drawn, numbers 0 to 5 are taken and an answer numbered -1 or 6 is
            // dropped.
            if (item >= 0 && std::size_t(item) < start.responses.size())
                start.responses[std::size_t(item)] = response;
        }
        // Time away goes to the record but does not count against the limit: the window gets just
        // the seconds used.
        start.secondsUsed = earlier->secondsUsed;
        Write(JournalResumedLine(away, WallClockSeconds()));
    } else {
        start_ = {test_.id,
                  fileSha256_,
                  pupil_.name,
                  pupil_.age,
                  pupil_.date,
                  Account(),
                  QRandomGenerator::global()->generate64()};
        start.items = DrawRun(test_, start_.seed);
        QDir().mkpath(QLatin1String(kTestRunJournalFolder));
        Write(JournalStartLine(start_, WallClockSeconds()));
    }
    // A run taken up keeps the age and date of its first start, whatever was typed in the dialog
    // this time.
    pupil_ = {start_.pupilName, start_.pupilAge, start_.date};
    window_ = new TestRunWindow(test_, std::move(start), pupil_.name);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    connect(window_, &TestRunWindow::answerGiven, this, [this](int item) {
        Write(JournalAnswerLine(item, window_->responses()[std::size_t(item)],
                                window_->secondsUsed(), WallClockSeconds()));
    });
    connect(window_, &TestRunWindow::finished, this, &TestRunner::Finished);
    // Closing deletes the window, which ends the program whether the test was finished or not.
    // Closed midway, the journal stays and the run can be taken up later.
    connect(window_, &QObject::destroyed, this, &TestRunner::done);
    // The time used, so a run cut off between answers keeps most of it.
    connect(&journalTimer_, &QTimer::timeout, this,
            [this] { Write(JournalTimeLine(window_->secondsUsed(), WallClockSeconds())); });
    journalTimer_.start(5000);
    window_->show();
}

void TestRunner::Write(const std::string& line)
{
    if (journalBroken_)
        return;
    const QString path = JournalPath(test_.id, start_.pupilName);
    try {
        // A link put in the journal's place is not followed.
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);
        AppendLineBesideLog(path.toStdString(), line);
    } catch (const Exception& error) {
        // Set before the warning: the box runs an event loop of its own, where the journal timer
        // may call Write again and would open a second warning.
        journalBroken_ = true;
        QMessageBox::warning(window_, QStringLiteral("Зачёт"),
                             QStringLiteral("Ответы не записываются в журнал: %1. Тест можно "
                                            "пройти, но если программа закроется, ответы "
                                            "пропадут.")
                                 .arg(QString::fromUtf8(error.what())));
    }
}

void TestRunner::Finished()
{
    // Stopped first, as a later tick would append to the journal after its removal and so bring it
    // back.
    journalTimer_.stop();
    // Cut off from here on, the next start looks for the saved record
    // before it offers the run again.
    Write(JournalSavingLine(WallClockSeconds()));
    TestRunRecord record;
    record.testId = test_.id;
    record.testTitle = test_.title;
    record.testFileSha256 = fileSha256_;
    record.withoutKey = test_.withoutKey;
    record.seed = start_.seed;
    // The window took the items over, so they are drawn again from the seed, in the order the
    // responses have.
    record.items = DrawRun(test_, start_.seed);
    record.responses = window_->responses();
    record.seconds = window_->secondsUsed();
    record.timeRanOut = window_->timeRanOut();
    record.continued = continued_;
    record.awaySeconds = awaySeconds_;
    record.version = QStringLiteral(ZACHET_VERSION);
    window_->ShowOutcome(SaveTestRun(test_, pupil_, std::move(record)));
    QFile::remove(JournalPath(test_.id, start_.pupilName));
}
