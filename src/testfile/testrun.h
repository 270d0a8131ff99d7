#pragma once
// One pupil's run of a teacher's test, apart from any window: which
// questions are asked and in which order, the order of each question's
// options, the answers given, and the run record that goes beside the
// saved result (format "zachet-testrun/1", see README, «Запись хода
// теста учителя»).
#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/workingfolder.h"
#include "testfile/test.h"
#include "testfile/testscoring.h"

// A question as the pupil sees it: `options` are answer ids in the order
// shown (choice: the options; matching: the prompts; ordering: the items
// as first laid out); `choices` the texts a matching prompt's list offers.
struct AskedItem {
    QString questionId;
    std::vector<QString> options;
    std::vector<QString> choices;

    bool operator==(const AskedItem&) const = default;
};

// Draws a run of `test` from `seed`: every question in no group, `draw` of
// each group that draws, in the test's order or shuffled as its settings
// say; options shuffled where the test and the question allow; ordering
// items always shuffled, and with the key never left in their right order,
// or the question would answer itself.
std::vector<AskedItem> DrawRun(const Test& test, std::uint64_t seed);

// The question of `test` with `id`; nullptr for none.
const Question* FindQuestion(const Test& test, const QString& id);

// Whether the pupil gave anything for the question.
bool IsAnswered(const Question& question, const Response& response);

// What a finished run amounts to.
struct RunOutcome {
    int percent = 0;
    int grade = 2;

    bool operator==(const RunOutcome&) const = default;
};
RunOutcome ScoreRun(const Test& test, const std::vector<AskedItem>& items,
                    const std::vector<Response>& responses);

// A question's credit and weight as a record states them.
struct RecordedCredit {
    Credit credit = 0;
    double weight = 1;

    bool operator==(const RecordedCredit&) const = default;
};

struct TestRunRecord {
    QString testId;
    QString testTitle;
    QString testFileSha256; // of the test file's bytes
    bool withoutKey = false; // a pupils' copy: no credits, no score
    std::uint64_t seed = 0;
    std::vector<AskedItem> items;
    std::vector<Response> responses; // one per item
    int seconds = 0; // the time the run took, breaks not counted
    bool timeRanOut = false;
    int continued = 0; // how many times the run was taken up again after it was cut off
    int awaySeconds = 0; // wall-clock seconds the run was away, over all of them
    QString version; // the program's
    QString deliveryName; // empty without a class folder
    QString entrySha256; // of the log entry's bytes; empty for a run without one
    // What a record read back states where the key was there; composing
    // works both out from the test instead. One credit per item (none for
    // an item the test did not have, or for a run without the key).
    std::optional<RunOutcome> recordedScore;
    std::vector<std::optional<RecordedCredit>> recordedCredits;

    bool operator==(const TestRunRecord&) const = default;
};

// The most a record may hold: a line of kMaxTestRunRecordBytes, so many
// questions, so many options, choices or answers to one question.
inline constexpr qsizetype kMaxTestRunRecordBytes = 1024 * 1024;
inline constexpr qsizetype kMaxRecordedQuestions = 10'000;
inline constexpr qsizetype kMaxRecordedOptions = 1'000;

// The record on `line` (a trailing line end allowed), as ComposeTestRunRecord
// wrote it; nullopt for anything else: another format, a field missing or of
// the wrong type, a seed that is not a number, an answer naming an option
// its question did not show, credits in a run without the key, an array or
// the line over its bound.
std::optional<TestRunRecord> ParseTestRunRecord(QByteArrayView line);

// One line ending in "\n". `test` scores each question; for a run without
// the key credits and sums are left out.
std::string ComposeTestRunRecord(const Test& test, const TestRunRecord& record);

// A response as JSON and back; nullopt for anything not a response.
QJsonObject ResponseObject(const Response& response);
std::optional<Response> ReadResponse(const QJsonValue& value);

// Whether the run records file's `bytes` hold a record of the run of
// `testId` drawn from `seed`: one whose save went through.
bool HoldsRunRecord(const QByteArray& bytes, const QString& testId, std::uint64_t seed);

// All 64 lowercase hex digits of the SHA-256 of `bytes`.
QString Sha256Hex(const QByteArray& bytes);
// Whether `text` is such a hash.
bool IsSha256Hex(const QString& text);
