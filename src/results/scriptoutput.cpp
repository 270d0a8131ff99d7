#include "results/scriptoutput.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cstdio>
#include <set>

#include "core/classresults/csvexport.h"
#include "core/classresults/statistics.h"
#include "core/privatefile.h"
#include "platform/console.h"
#include "reading/resultsloader.h"
#include "reading/resultsource.h"
#include "testresults/publishedkeys.h"
#include "testresults/teacherscoring.h"

namespace {

// UTF-8, and on a Windows console its own wide characters, as the help is
// written: the 8-bit code page of Windows would garble it.
void Print(std::FILE* stream, const QString& text)
{
    WriteText(stream, (text + QLatin1Char('\n')).toStdString());
}

// The source read, or nothing with the reason printed.
std::optional<ResultsReading> Read(const QString& source, const QString& classroomSettings)
{
    // The window's record of entries seen tells what it tells there; a
    // script only reads it.
    ResultsReading reading =
        ResultsSource(source, TeachersSeenIndex(true)).read(CurrentDateReading());
    if (!reading.error.isEmpty()) {
        Print(stderr, QStringLiteral("zachet-results: %1").arg(reading.error));
        return std::nullopt;
    }
    TeacherScoring(classroomSettings, PublishedKeysFolder())
        .score(reading, QFileInfo(source).absoluteFilePath(), nullptr);
    // What the window says above its table.
    if (!reading.trustProblem.isEmpty())
        Print(stderr, QStringLiteral("zachet-results: %1").arg(reading.trustProblem));
    // What the window's status line would say: an empty folder, part of a
    // big log, a login that lacks the folder's group.
    if (!reading.notice.isEmpty())
        Print(stderr, QStringLiteral("zachet-results: %1").arg(reading.notice));
    return reading;
}

} // namespace

int PrintSummary(const QString& source, const QString& classroomSettings)
{
    const std::optional<ResultsReading> reading = Read(source, classroomSettings);
    if (!reading)
        return 1;
    std::vector<const ResultRow*> counted;
    for (const ResultRow& entry : reading->log.entries) {
        if (IsCounted(entry, reading->classFolder, false))
            counted.push_back(&entry);
    }
    const std::vector<TestSummary> tests = SummarizeByTest(counted);
    if (tests.empty())
        Print(stdout, NothingShownText());
    for (const TestSummary& test : tests)
        Print(stdout, SummaryText(test, QLocale()));
    return 0;
}

int WriteCsv(const QString& source, const QString& csvFile, const QString& test,
             const QString& classroomSettings)
{
    const std::optional<ResultsReading> reading = Read(source, classroomSettings);
    if (!reading)
        return 1;
    std::vector<const ResultRow*> rows;
    std::set<QString> names;
    for (const ResultRow& entry : reading->log.entries) {
        const QString name = ShownTestName(entry);
        names.insert(name);
        if (test.isEmpty() || name == test)
            rows.push_back(&entry);
    }
    if (!test.isEmpty() && !names.contains(test)) {
        const QStringList present(names.begin(), names.end());
        Print(stderr, QStringLiteral("zachet-results: в %1 нет теста «%2»; есть: %3")
                          .arg(QuotedPath(source), test, present.join(QStringLiteral("; "))));
        return 2;
    }
    const QByteArray bytes =
        ResultsCsv(rows, ColumnsFor(reading->classFolder), CsvStyleFor(QLocale()));
    if (const QString error = SavePrivateFile(csvFile, bytes); !error.isEmpty()) {
        Print(stderr, QStringLiteral("zachet-results: не удалось сохранить %1: %2")
                          .arg(QuotedPath(csvFile), error));
        return 1;
    }
    return 0;
}
