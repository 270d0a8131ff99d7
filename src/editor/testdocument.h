#pragma once
// The test being edited, apart from any window: every change goes through
// the undo stack as a command, so each can be undone and redone, and every
// change is told (changed()) for the autosave, the checks and the windows.
#include <QObject>
#include <QString>
#include <QUndoStack>

#include "testfile/test.h"

class TestDocument : public QObject {
    Q_OBJECT

public:
    explicit TestDocument(QObject* parent = nullptr);

    const Test& test() const { return test_; }
    QUndoStack& undoStack() { return stack_; }

    // A test read from a file or given back from the autosave; the undo
    // history starts again. `saved`: as on disk, nothing to save.
    void Reset(Test test, bool saved);

    // The file the test is saved in; empty for a test never saved.
    const QString& path() const { return path_; }
    void SetPath(const QString& path) { path_ = path; }

    // Whether there are changes since the last save (or the start).
    bool modified() const { return stack_.index() != savedIndex_; }
    // The state at undo index `index` is the one on disk now.
    void MarkSaved(int index);

    // The question at `index` becomes `question` (same id). Edits of the same
    // `field` of the same question one after another are undone together,
    // as a word typed is, unless a save came between them.
    void EditQuestion(const Question& question, const QString& field);
    // A new empty question of `type` after `after` (or at the end when
    // `after` is empty), in the same group; returns its id.
    QString AddQuestion(QuestionType type, const QString& after);
    QString DuplicateQuestion(const QString& id);
    void RemoveQuestion(const QString& id);
    // Moves the question to position `to` of the list.
    void MoveQuestion(const QString& id, int to);
    void EditSettings(const QString& title, const TestSettings& settings);
    void EditGroups(const std::vector<QuestionGroup>& groups);
    // Puts the question into the group `groupId` (empty: into none).
    void SetQuestionGroup(const QString& questionId, const QString& groupId);
    // A name derived from `name` that no picture of the test has yet.
    QString UniquePictureName(const QString& name) const;
    // Keeps `bytes` as the picture `name` together with `question` as it
    // now reads, showing it (one undo step).
    void AddPicture(const QString& name, const QByteArray& bytes, const Question& question);

    // The index of the question with `id`; -1 for none.
    int IndexOf(const QString& id) const;

signals:
    void changed();
    // The list of questions or their groups changed, not only a question's
    // content.
    void structureChanged();

private:
    friend class QuestionCommand;
    friend class WholeCommand;

    void SetQuestion(const Question& question);
    void SetWhole(const Test& test);
    void Push(const QString& what, Test after);

    Test test_;
    QString path_;
    QUndoStack stack_;
    int savedIndex_ = 0;
};

// The group a question is in; nullptr for none.
const QuestionGroup* GroupOf(const Test& test, const QString& questionId);

// The first line of a text as plain text, at most `length` characters, for
// lists and messages.
QString ShortText(const RichText& text, int length = 60);

// A new test: a title, one single-choice question with two options.
Test NewTest();

// A new question of `type` with the fewest answers its type takes.
Question NewQuestion(QuestionType type);
