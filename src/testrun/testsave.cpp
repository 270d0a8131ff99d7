#include "testrun/testsave.h"

#include "base/errors.h"
#include "base/workingfolder.h"
#include "core/resultlog/logentry.h"
#include "saving/classfolder.h"

namespace {

// A test id fit for a delivery name; an id of other letters is named by
// its hash, and the record keeps the id itself.
DeliveryTest DeliveryTestOf(const Test& test)
{
    const std::string id = test.id.toStdString();
    if (IsDeliverableTestId(id))
        return DeliveryTest::Teacher(id);
    return DeliveryTest::Teacher(Sha256Hex(test.id.toUtf8()).left(40).toStdString());
}

// A copy without the key is scored by the teacher: its record goes alone.
QString SaveAnswersForTheTeacher(const Test& test, TestRunRecord record)
{
    try {
        const bool delivered = SaveLoneRecord(
            kResultLogFile, DeliveryTestOf(test), [&](const std::string& deliveryName) {
                record.deliveryName = QString::fromStdString(deliveryName);
                return ComposeTestRunRecord(test, record);
            });
        QString text = QStringLiteral("Ответы приняты. Результат сообщит учитель");
        if (!delivered)
            text += QStringLiteral(
                ".\nПапка класса сейчас недоступна: ответы сохранены на этом компьютере и "
                "будут отправлены при следующем сохранении или запуске");
        return text;
    } catch (const Exception& error) {
        return QStringLiteral("Ответы не сохранены: %1").arg(QString::fromUtf8(error.what()));
    }
}

} // namespace

void DeliverWaitingResults()
{
    if (const auto classFolder = ClassFolder::FromEnvironment())
        classFolder->DeliverWaitingInBackground(kResultLogFile);
}

QString SaveTestRun(const Test& test, const TestPupil& pupil, TestRunRecord record)
{
    if (test.withoutKey)
        return SaveAnswersForTheTeacher(test, std::move(record));
    const RunOutcome outcome = ScoreRun(test, record.items, record.responses);
    const std::string entry = ComposeLogEntry(pupil.date.toStdString(), pupil.name.toStdString(),
                                              pupil.age, record.seconds, outcome.percent);
    record.entrySha256 = Sha256Hex(QByteArray::fromStdString(entry));
    try {
        SaveResult(kResultLogFile, entry, DeliveryTestOf(test),
                   [&](const std::string& deliveryName) {
                       record.deliveryName = QString::fromStdString(deliveryName);
                       return ComposeTestRunRecord(test, record);
                   });
    } catch (const Exception& error) {
        // The log's own error says the result was not saved; one about the
        // class folder says it was saved here.
        return QStringLiteral("Сохранение результата: %1").arg(QString::fromUtf8(error.what()));
    }
    // The same words as the built-in tests' save.
    const QString saved =
        QStringLiteral("Результат сохранён в файл %1.").arg(QLatin1String(kResultLogFile));
    if (test.settings.endView == EndView::Nothing)
        return saved;
    return QStringLiteral("Ваш результат %1%, оценка %2. ")
               .arg(outcome.percent)
               .arg(outcome.grade) +
           saved;
}
