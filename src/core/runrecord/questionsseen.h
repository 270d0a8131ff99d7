#pragma once
// Which questions of which test this account has been shown, and when it
// last was: kept by the quiz in its working folder across its starts, so
// that a run's record can say which of its questions the pupil had seen
// before it began (a test chosen again after a look at its questions, or
// the program started again).
//
// Kept as one JSON object, UTF-8:
//   {"format":"zachet-seen/1","questions":[{"at":1765814000,"n":1,
//     "question":"fb1d8ada","test":13},…]}
// The pupil can edit or delete it: what cannot be read is forgotten, never
// refused, and at most kMaxQuestionsSeen questions are kept (the latest).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <map>
#include <utility>
#include <vector>

#include "core/runrecord/runrecord.h"

inline constexpr const char* kQuestionsSeenFormat = "zachet-seen/1";

// The nine tests have 45 questions; room for their texts to change a few
// times over the program's versions.
inline constexpr std::size_t kMaxQuestionsSeen = 256;

class QuestionsSeen {
public:
    // Question `number` of test `testCode`, of text hash `hash`, shown at
    // `at` (seconds since 1970, UTC).
    void Shown(int testCode, int number, const QString& hash, qint64 at);
    // Those of `testCode`, in the test's order.
    std::vector<SeenQuestion> Of(int testCode) const;
    // Takes in another memory of the same account: of a question in both,
    // the later showing.
    void Merge(const QuestionsSeen& other);

    std::size_t size() const { return shown_.size(); }

    QByteArray Compose() const;
    // What `bytes` hold of a memory; nothing for anything else.
    static QuestionsSeen Parse(QByteArrayView bytes);

private:
    void KeepLatest();

    struct Showing {
        int number = 0;
        qint64 at = 0;
    };
    std::map<std::pair<int, QString>, Showing> shown_; // by test code and text hash
};
