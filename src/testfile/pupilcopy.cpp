/*
 * Makes a copy of a test and strips the key from it, leaving the source untouched. PupilsCopy
 * reduces each question's answers in the way its type needs, and KeepShownPictures then drops the
 * pictures that no remaining text shows. That order matters: run earlier, the picture pass would
 * still count texts that are about to go.
 */
#include "testfile/pupilcopy.h"

#include <algorithm>
#include <set>

#include "testfile/safehtml.h"

namespace {

// Only HTML texts can name a picture; a name standing in a plain or Markdown text doesn't keep
// one.
void NoteShown(const RichText& text, std::set<QString>& shown)
{
    if (text.format == TextFormat::Html) {
        for (const QString& name : CleanHtml(text.text).pictures)
            shown.insert(name);
    }
}

// A picture only the feedback showed may show the answer: it goes too.
void KeepShownPictures(Test& test)
{
    std::set<QString> shown;
    for (const Question& question : test.questions) {
        NoteShown(question.text, shown);
        NoteShown(question.textAfter, shown);
        for (const Answer& answer : question.answers) {
            NoteShown(answer.text, shown);
            NoteShown(answer.prompt, shown);
        }
    }
    std::erase_if(test.pictures,
                  [&shown](const auto& picture) { return shown.count(picture.first) == 0; });
}

// Keeps the id, text and prompt; the zeros replace value, tolerance and credit, and the feedback
// is emptied.
Answer Bare(const Answer& answer) { return {answer.id, answer.text, answer.prompt, 0, 0, 0, {}}; }

void Matching(Question& question)
{
    // The set both sorts and merges: Paris–France and Lyon–France give two prompts but one
    // "France".
    std::set<QString> texts;
    std::vector<Answer> answers;
    for (const Answer& answer : question.answers) {
        texts.insert(answer.text.text);
        // A distractor adds its text to the set but gets no entry here, so its id disappears from
        // the copy.
        if (!answer.prompt.empty())
            answers.push_back({answer.id, {}, answer.prompt, 0, 0, 0, {}});
    }
    for (const QString& text : texts)
        answers.push_back({{}, {TextFormat::Plain, text}, {}, 0, 0, 0, {}});
    question.answers = std::move(answers);
}

} // namespace

Test PupilsCopy(const Test& test)
{
    Test copy = test;
    copy.withoutKey = true;
    for (Question& question : copy.questions) {
        question.feedback = {};
        switch (question.type) {
        case QuestionType::ShortAnswer:
        case QuestionType::Numerical: question.answers.clear(); break;
        case QuestionType::Matching: Matching(question); break;
        case QuestionType::Ordering:
            std::sort(question.answers.begin(), question.answers.end(),
                      [](const Answer& a, const Answer& b) { return a.id < b.id; });
            // The order no longer tells anything, but credits and feedback must still be stripped
            // by Bare below.
            [[fallthrough]];
        case QuestionType::SingleChoice:
        case QuestionType::MultipleChoice:
        case QuestionType::Description:
            std::transform(question.answers.begin(), question.answers.end(),
                           question.answers.begin(), Bare);
            break;
        }
    }
    KeepShownPictures(copy);
    return copy;
}
