/*
 * Holds the test being edited and passes its edits through an undo stack. An editing method leaves
 * test_ alone: it prepares the new state and pushes a command, and the push runs redo at once,
 * which writes test_ and sends the signals. Edits inside one question are kept as that question
 * before and after, other edits as the whole test before and after. A whole change sends
 * structureChanged and then changed, a question's edit just changed. Reset and MarkSaved work
 * outside the commands and set savedIndex_, the stack index of the saved state.
 */
#include "editor/testdocument.h"

#include <QFileInfo>
#include <QTextDocumentFragment>
#include <QUndoCommand>

#include <algorithm>

// One question's content changed; consecutive edits of one field merge.
class QuestionCommand : public QUndoCommand {
public:
    QuestionCommand(TestDocument& document, Question before, Question after, QString field)
        : document_(document), before_(std::move(before)), after_(std::move(after)),
          field_(std::move(field))
    {
        setText(QStringLiteral("правка вопроса"));
    }

    // The stack offers two commands for merging only when their ids are equal and not -1.
    // WholeCommand keeps the default -1, so the cast in mergeWith meets no other type.
    int id() const override { return 1; }

    // Called on the last command with the one just pushed. before_ stays, so typing "a", "ab",
    // "abc" in one field is undone in one step. The stack's index does not count the new command
    // yet: after a save at index 3 the next edit still sees 3, is not merged and becomes the
    // fourth command.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const QuestionCommand*>(other);
        // The state a save wrote must stay reachable by undo and redo.
        if (document_.stack_.index() == document_.savedIndex_ || next->field_ != field_ ||
            next->after_.id != after_.id)
            return false;
        after_ = next->after_;
        return true;
    }

    void undo() override { document_.SetQuestion(before_); }
    void redo() override { document_.SetQuestion(after_); }

private:
    // The stack is a member of the document, so a command on it does not outlive this reference.
    TestDocument& document_;
    Question before_;
    Question after_;
    QString field_;
};

// Anything else: the whole test before and after. Such changes (a question
// added, moved, the settings) are few, and the test's texts and pictures
// are shared between the copies rather than copied.
class WholeCommand : public QUndoCommand {
public:
    WholeCommand(TestDocument& document, Test before, Test after, const QString& what)
        : document_(document), before_(std::move(before)), after_(std::move(after))
    {
        setText(what);
    }

    void undo() override { document_.SetWhole(before_); }
    void redo() override { document_.SetWhole(after_); }

private:
    TestDocument& document_;
    Test before_;
    Test after_;
};

namespace {

// Gives -1 when no question has this id.
int FindIndex(const Test& test, const QString& id)
{
    const auto it = std::find_if(test.questions.begin(), test.questions.end(),
                                 [&id](const Question& question) { return question.id == id; });
    return it == test.questions.end() ? -1 : int(it - test.questions.begin());
}

} // namespace

TestDocument::TestDocument(QObject* parent) : QObject(parent) {}

void TestDocument::Reset(Test test, bool saved)
{
    // The old commands hold states of the previous test and must not be undone into the new one.
    stack_.clear();
    test_ = std::move(test);
    // A cleared stack stands at index 0, so 0 marks the present state as saved; no index equals
    // -1.
    savedIndex_ = saved ? 0 : -1;
    emit structureChanged();
    emit changed();
}

void TestDocument::MarkSaved(int index)
{
    savedIndex_ = index;
    // Told although the test is the same, since what counts as saved has changed.
    emit changed();
}

int TestDocument::IndexOf(const QString& id) const { return FindIndex(test_, id); }

// The question is found by its id at each undo and redo. Order and groups stay as they are, so
// structureChanged is not sent.
void TestDocument::SetQuestion(const Question& question)
{
    const int index = IndexOf(question.id);
    if (index < 0)
        return;
    test_.questions[std::size_t(index)] = question;
    emit changed();
}

void TestDocument::SetWhole(const Test& test)
{
    test_ = test;
    emit structureChanged();
    emit changed();
}

void TestDocument::Push(const QString& what, Test after)
{
    // test_ is copied here as the state to return to, so callers must change a copy and leave
    // test_ untouched until now.
    stack_.push(new WholeCommand(*this, test_, std::move(after), what));
}

void TestDocument::EditQuestion(const Question& question, const QString& field)
{
    const int index = IndexOf(question.id);
    // An unchanged question pushes nothing, which would otherwise add an empty undo step and drop
    // the steps waiting for redo.
    if (index < 0 || test_.questions[std::size_t(index)] == question)
        return;
    stack_.push(new QuestionCommand(*this, test_.questions[std::size_t(index)], question, field));
}

// `after` is empty, for the end of the test, or the id of a question in it. With questions A, B, C
// and a group of A and C, adding N after A gives A, N, B, C and the group A, N, C. The question is
// already in test_ when its id is returned.
QString TestDocument::AddQuestion(QuestionType type, const QString& after)
{
    Test next = test_;
    Question question = NewQuestion(type);
    const int at = after.isEmpty() ? int(next.questions.size()) : IndexOf(after) + 1;
    next.questions.insert(next.questions.begin() + at, question);
    if (!after.isEmpty()) {
        for (QuestionGroup& group : next.groups) {
            auto it = std::find(group.questions.begin(), group.questions.end(), after);
            if (it != group.questions.end())
                group.questions.insert(it + 1, question.id);
        }
    }
    Push(QStringLiteral("новый вопрос"), std::move(next));
    return question.id;
}

QString TestDocument::DuplicateQuestion(const QString& id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return {};
    Test next = test_;
    Question copy = test_.questions[std::size_t(index)];
    // Questions are looked up by id, so the copy needs its own; its answers get new ones too.
    copy.id = NewItemId();
    for (Answer& answer : copy.answers)
        answer.id = NewItemId();
    next.questions.insert(next.questions.begin() + index + 1, copy);
    for (QuestionGroup& group : next.groups) {
        auto it = std::find(group.questions.begin(), group.questions.end(), id);
        if (it != group.questions.end())
            group.questions.insert(it + 1, copy.id);
    }
    Push(QStringLiteral("копия вопроса"), std::move(next));
    return copy.id;
}

void TestDocument::RemoveQuestion(const QString& id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return;
    Test next = test_;
    next.questions.erase(next.questions.begin() + index);
    // The groups drop the id as well, so none lists a question that is gone. A group left empty
    // remains, and so do the pictures.
    for (QuestionGroup& group : next.groups)
        std::erase(group.questions, id);
    Push(QStringLiteral("удаление вопроса"), std::move(next));
}

// `to` is the place counted without the moved question, as the list's drop gives it: in A, B, C, D
// moving A to 2 leaves B, C, D and then B, C, A, D.
void TestDocument::MoveQuestion(const QString& id, int to)
{
    const int from = IndexOf(id);
    // A place outside the test becomes the first or the last one, so moving the first question up
    // ends as from == to and pushes nothing.
    to = std::clamp(to, 0, int(test_.questions.size()) - 1);
    if (from < 0 || from == to)
        return;
    Test next = test_;
    Question moved = next.questions[std::size_t(from)];
    next.questions.erase(next.questions.begin() + from);
    next.questions.insert(next.questions.begin() + to, moved);
    // A group lists its questions in the test's order.
    for (QuestionGroup& group : next.groups) {
        std::stable_sort(group.questions.begin(), group.questions.end(),
                         [&next](const QString& a, const QString& b) {
                             return FindIndex(next, a) < FindIndex(next, b);
                         });
    }
    Push(QStringLiteral("перенос вопроса"), std::move(next));
}

// Title and settings change together and are undone in one step.
void TestDocument::EditSettings(const QString& title, const TestSettings& settings)
{
    if (title == test_.title && settings == test_.settings)
        return;
    Test next = test_;
    next.title = title;
    next.settings = settings;
    Push(QStringLiteral("настройки теста"), std::move(next));
}

void TestDocument::EditGroups(const std::vector<QuestionGroup>& groups)
{
    if (groups == test_.groups)
        return;
    Test next = test_;
    // Taken as given: the questions inside a group are not put in the test's order here.
    next.groups = groups;
    Push(QStringLiteral("группы"), std::move(next));
}

void TestDocument::SetQuestionGroup(const QString& questionId, const QString& groupId)
{
    const QuestionGroup* now = GroupOf(test_, questionId);
    // No group counts as an empty id, so choosing none for a question without a group pushes
    // nothing.
    if ((now ? now->id : QString()) == groupId)
        return;
    Test next = test_;
    for (QuestionGroup& group : next.groups) {
        // Taken out of each group before it is added, so the question ends up in one group at
        // most; an empty groupId just takes it out.
        std::erase(group.questions, questionId);
        if (group.id == groupId) {
            group.questions.push_back(questionId);
            std::stable_sort(group.questions.begin(), group.questions.end(),
                             [&next](const QString& a, const QString& b) {
                                 return FindIndex(next, a) < FindIndex(next, b);
                             });
        }
    }
    Push(QStringLiteral("группа вопроса"), std::move(next));
}

// "Map.PNG" gives "Map.png", or "Map-2.png" and then "Map-3.png" while the name is taken. A name
// with nothing before the suffix uses "picture". The name is not reserved: it stays free until
// AddPicture stores something under it.
QString TestDocument::UniquePictureName(const QString& name) const
{
    const QFileInfo info(name);
    const QString stem = info.completeBaseName().isEmpty() ? QStringLiteral("picture")
                                                           : info.completeBaseName().left(80);
    const QString suffix = info.suffix().toLower();
    QString unique = stem + QLatin1Char('.') + suffix;
    for (int n = 2; test_.pictures.count(unique) != 0; ++n)
        unique = QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(suffix);
    return unique;
}

// The picture and the question showing it are one step, so an undo takes both back. A picture
// already stored under `name` is replaced, so the name should come from UniquePictureName. If the
// question is not in the test, the picture alone is added.
void TestDocument::AddPicture(const QString& name, const QByteArray& bytes,
                              const Question& question)
{
    Test next = test_;
    next.pictures[name] = bytes;
    const int index = IndexOf(question.id);
    if (index >= 0)
        next.questions[std::size_t(index)] = question;
    Push(QStringLiteral("рисунок"), std::move(next));
}

// Points into `test`, so the result is good only until the groups of that test change. Null when
// no group lists the question.
const QuestionGroup* GroupOf(const Test& test, const QString& questionId)
{
    for (const QuestionGroup& group : test.groups) {
        if (std::find(group.questions.begin(), group.questions.end(), questionId) !=
            group.questions.end())
            return &group;
    }
    return nullptr;
}

QString ShortText(const RichText& text, int length)
{
    QString plain = text.format == TextFormat::Html
                        ? QTextDocumentFragment::fromHtml(text.text).toPlainText()
                        : text.text;
    plain = plain.simplified();
    // The ellipsis counts in the length: with a length of 10, a text of 12 characters is cut to 9
    // and the sign.
    return plain.size() > length ? plain.left(length - 1) + QStringLiteral("…") : plain;
}

Question NewQuestion(QuestionType type)
{
    Question question;
    question.id = NewItemId();
    question.type = type;
    const auto add = [&question](Credit credit) {
        Answer answer;
        answer.id = NewItemId();
        answer.credit = credit;
        question.answers.push_back(answer);
    };
    // Choice questions start with one right and one wrong answer, typed ones with one right
    // answer, a description with none. There is no default case, so a new type has no answers
    // until it is listed here.
    switch (type) {
    case QuestionType::SingleChoice:
    case QuestionType::MultipleChoice:
        add(kFullCredit);
        add(0);
        break;
    case QuestionType::ShortAnswer:
    case QuestionType::Numerical: add(kFullCredit); break;
    case QuestionType::Matching:
    case QuestionType::Ordering:
        add(0);
        add(0);
        break;
    case QuestionType::Description: break;
    }
    return question;
}

Test NewTest()
{
    Test test;
    test.id = NewTestId();
    test.title = QStringLiteral("Новый тест");
    test.questions.push_back(NewQuestion(QuestionType::SingleChoice));
    return test;
}
