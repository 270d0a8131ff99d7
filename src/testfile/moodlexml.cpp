/*
 * Turns Moodle XML into a Test and a Test back into Moodle XML. On import, XmlSource walks the
 * token stream and hands MoodleReader one question at a time as an Element tree, which becomes a
 * Question; ids are filled in once the whole file is read. On export, MoodleWriter streams the
 * questions straight into the result's bytes. XML that cannot be read ends in an ETestFileError
 * naming the line, while content that cannot be carried over adds a note and the work goes on.
 * Reader and writer each serve a single Run, since it moves their result out.
 */
#include "testfile/moodlexml.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "testfile/picturecheck.h"
#include "testfile/safehtml.h"
#include "testfile/testfileerror.h"

namespace {

// Ends in the slash, so a picture's name follows it directly, both when an address is looked up on
// import and when one is built on export.
const QString kPluginFile = QStringLiteral("@@PLUGINFILE@@/");

// An unknown name or an absent attribute (an empty string) also ends as plain text, so nothing is
// read as markup unless the file says so.
TextFormat FormatFrom(const QString& name)
{
    if (name == QLatin1String("html"))
        return TextFormat::Html;
    if (name == QLatin1String("markdown"))
        return TextFormat::Markdown;
    return TextFormat::Plain; // plain_text, moodle_auto_format
}

QString FormatName(TextFormat format)
{
    switch (format) {
    case TextFormat::Html: return QStringLiteral("html");
    case TextFormat::Markdown: return QStringLiteral("markdown");
    case TextFormat::Plain: break;
    }
    return QStringLiteral("plain_text");
}

// An XML element read into memory: a question is small, and reading it
// whole lets its parts be looked up in any order.
struct Element {
    QString name;
    QXmlStreamAttributes attributes;
    // Character data directly inside this element, its pieces joined; text inside children stays
    // with them. An element holding "x", then a child, then "z" has the text "xz".
    QString text;
    std::vector<Element> children;
    // Where the reader stood once it had read the start tag; notes about the element point here.
    int line = 0;

    // Looks at direct children only and returns the first of that name, or null. The pointer leads
    // into `children`, so it holds only while this element lives and is not changed.
    const Element* child(const char* childName) const
    {
        for (const Element& each : children) {
            if (each.name == QLatin1String(childName))
                return &each;
        }
        return nullptr;
    }
    // Serves both shapes Moodle uses: a value wrapped in an inner text element, as in a question's
    // name, and a bare value, as in idnumber. A missing child and an empty one both give an empty
    // string; a caller that must tell them apart asks child() first.
    QString childText(const char* childName) const
    {
        const Element* found = child(childName);
        if (found == nullptr)
            return {};
        const Element* inner = found->child("text");
        return (inner != nullptr ? inner->text : found->text).trimmed();
    }
    QString attribute(const char* attributeName) const
    {
        return attributes.value(QLatin1String(attributeName)).toString();
    }
};

// A forward-only cursor. After NextChild() returns true, the caller uses up that element with
// ReadElement() or Skip(), and the next NextChild() then finds its sibling; without that, the call
// would step down into the element instead.
class XmlSource {
public:
    // Read through a device, the reader decodes the source a block at a time;
    // given the bytes, it would decode them whole into UTF-16 at once.
    explicit XmlSource(const QByteArray& bytes)
    {
        // The data has to be set before the buffer is opened: an open QBuffer refuses new data.
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
    }

    // The line is where the reader stands now, so this must be called before reading on. `why`
    // goes in with the last arg call, so a percent sign in it is not taken for a place marker.
    [[noreturn]] void Fail(const QString& why) const
    {
        throw ETestFileError(
            QStringLiteral("строка %1: %2").arg(reader_.lineNumber()).arg(why).toStdString());
    }

    // Moves to the next start of an element inside the current one; false
    // at its end.
    bool NextChild()
    {
        while (!reader_.atEnd()) {
            const QXmlStreamReader::TokenType token = reader_.readNext();
            Check(token);
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
        }
        // atEnd() is also true after an error, so the last token is checked again; a broken file
        // must not pass for one that ended normally.
        Check(reader_.tokenType());
        return false;
    }

    // The element the reader stands at the start of, whole.
    Element ReadElement(int depth)
    {
        // Each level of nesting is one more recursive call, so the limit keeps a deeply nested
        // file from using up the stack. The check comes before anything of the element is read; a
        // question itself counts as level 1.
        if (depth > kMaxXmlDepth)
            Fail(QStringLiteral("элементы вложены глубже %1 уровней").arg(kMaxXmlDepth));
        // Name and attributes are copied out now because the next readNext() replaces them in the
        // reader.
        Element element{
            reader_.name().toString(), reader_.attributes(), {}, {}, int(reader_.lineNumber())};
        while (!reader_.atEnd()) {
            const QXmlStreamReader::TokenType token = reader_.readNext();
            Check(token);
            if (token == QXmlStreamReader::StartElement)
                element.children.push_back(ReadElement(depth + 1));
            else if (token == QXmlStreamReader::Characters)
                element.text += reader_.text();
            else if (token == QXmlStreamReader::EndElement)
                return element;
        }
        Check(reader_.tokenType());
        return element;
    }

    QString name() const { return reader_.name().toString(); }
    int line() const { return int(reader_.lineNumber()); }
    QString attribute(const char* attributeName) const
    {
        return reader_.attributes().value(QLatin1String(attributeName)).toString();
    }

    // Counts open elements instead of recursing. It starts at 1 for the element the reader stands
    // on: one with a single empty child goes 1, 2, 1, 0, and the loop stops right behind its end
    // tag.
    void Skip()
    {
        int depth = 1;
        while (depth > 0 && !reader_.atEnd()) {
            const QXmlStreamReader::TokenType token = reader_.readNext();
            Check(token);
            depth += token == QXmlStreamReader::StartElement ? 1
                     : token == QXmlStreamReader::EndElement ? -1
                                                             : 0;
            if (depth > kMaxXmlDepth)
                Fail(QStringLiteral("элементы вложены глубже %1 уровней").arg(kMaxXmlDepth));
        }
    }

private:
    // Has to follow every readNext(). A DOCTYPE comes before the root element, so refusing it here
    // stops the file before any entity it declares could be expanded.
    void Check(QXmlStreamReader::TokenType token) const
    {
        if (token == QXmlStreamReader::DTD)
            Fail(QStringLiteral("в файле есть DOCTYPE; файлы с DOCTYPE и сущностями не читаются"));
        if (token == QXmlStreamReader::EntityReference)
            Fail(QStringLiteral("ссылка на сущность; файлы с сущностями не читаются"));
        if (reader_.hasError())
            Fail(QStringLiteral("не XML: %1").arg(reader_.errorString()));
    }

    // Declared before the reader, which keeps a pointer to it, so that it is built first and
    // destroyed last.
    QBuffer buffer_;
    QXmlStreamReader reader_;
};

// Everything but "1" and "true" in any case is false, the empty string of a missing element
// included. A multichoice question without a "single" element therefore becomes multiple choice.
bool Truth(const QString& text)
{
    return text == QLatin1String("1") ||
           text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Carries two things from question to question: the category in force and the running number. The
// questions must therefore be taken in file order.
class MoodleReader {
public:
    explicit MoodleReader(QString title) { result_.test.title = std::move(title); }

    Imported Run(const QByteArray& bytes)
    {
        XmlSource source(bytes);
        if (!source.NextChild() || source.name() != QLatin1String("quiz"))
            source.Fail(QStringLiteral("нет элемента <quiz>: это не файл Moodle XML"));
        // Only one question is held as a tree at a time. Other elements directly under the root
        // are skipped with a note numbered 0, as they belong to no question.
        while (source.NextChild()) {
            if (source.name() != QLatin1String("question")) {
                result_.notes.push_back(
                    {0, source.line(), QStringLiteral("элемент <%1> пропущен").arg(source.name())});
                source.Skip();
                continue;
            }
            Take(source.ReadElement(1));
        }
        // A member is not moved on return by itself; without std::move the whole test with its
        // pictures would be copied.
        return std::move(result_);
    }

private:
    void Note(int line, const QString& text) { result_.notes.push_back({number_, line, text}); }

    // Moodle writes a category as a question of its own type. It yields no Question and takes no
    // number; it only sets the category for those that follow.
    void Take(const Element& element)
    {
        const QString type = element.attribute("type");
        if (type == QLatin1String("category")) {
            category_ = element.childText("category");
            // 9 is the length of the prefix: "$course$/Algebra" becomes "Algebra". The writer's
            // Category() puts the prefix back.
            if (category_.startsWith(QLatin1String("$course$/")))
                category_ = category_.mid(9);
            return;
        }
        // Counted before the type is known, so a skipped question uses up its number too, and the
        // numbers in notes match places in the file, not in the finished test.
        ++number_;
        Question question;
        question.category = category_;
        question.name = element.childText("name");
        question.id = element.childText("idnumber");
        // An unusable id is emptied, not kept: AssignMissingIds gives the question a new one after
        // the whole file is read.
        if (!question.id.isEmpty() && !IsValidId(question.id)) {
            Note(element.line,
                 QStringLiteral("idnumber «%1» не годится в id, дан новый").arg(question.id));
            question.id.clear();
        }
        question.text = Text(element.child("questiontext"));
        question.feedback = Text(element.child("generalfeedback"));
        if (const QString grade = element.childText("defaultgrade"); !grade.isEmpty())
            question.weight = grade.toDouble();
        // Asks for the element itself, because childText() cannot tell a missing one from an empty
        // one. When it is missing, the Question's default stays.
        if (element.child("shuffleanswers") != nullptr)
            question.shuffleAnswers = Truth(element.childText("shuffleanswers"));
        // Body() has already noted why it gave up, so a skipped question gets no further notes
        // about lost parts.
        if (!Body(type, element, question))
            return;
        NoteLosses(element);
        result_.test.questions.push_back(std::move(question));
    }

    // Sets the type first, since Answers() chooses how to read an answer by it. False means the
    // question is to be left out, with a note already made.
    bool Body(const QString& type, const Element& element, Question& question)
    {
        if (type == QLatin1String("multichoice")) {
            question.type = Truth(element.childText("single")) ? QuestionType::SingleChoice
                                                               : QuestionType::MultipleChoice;
            Answers(element, question, false);
        } else if (type == QLatin1String("truefalse")) {
            question.type = QuestionType::SingleChoice;
            question.trueFalse = true;
            Answers(element, question, false);
            return TrueFalse(element, question);
        } else if (type == QLatin1String("shortanswer")) {
            question.type = QuestionType::ShortAnswer;
            question.caseSensitive = Truth(element.childText("usecase"));
            Answers(element, question, true);
        } else if (type == QLatin1String("numerical")) {
            question.type = QuestionType::Numerical;
            Answers(element, question, true);
            if (element.child("units") != nullptr && !element.child("units")->children.empty())
                Note(element.line, QStringLiteral("единицы измерения не переносятся"));
        } else if (type == QLatin1String("matching")) {
            question.type = QuestionType::Matching;
            Pairs(element, question);
        } else if (type == QLatin1String("ordering")) {
            question.type = QuestionType::Ordering;
            Answers(element, question, false);
            // The sequence of the answers is itself the solution here, so the file's fractions
            // carry nothing more. The writer derives them anew from the positions.
            for (Answer& answer : question.answers)
                answer.credit = 0;
        } else if (type == QLatin1String("description")) {
            question.type = QuestionType::Description;
        } else {
            Note(element.line,
                 QStringLiteral("тип вопроса «%1» не поддерживается, вопрос пропущен").arg(type));
            return false;
        }
        return true;
    }

    // Brings the answers into the order the writer relies on: true at index 0, false at index 1.
    // The swap moves whole answers, so credit and feedback stay with their word: "false" at 0 and
    // "true" at 100 become "Верно" at 100 and "Неверно" at 0. The count is checked first because
    // both indexes are used below.
    bool TrueFalse(const Element& element, Question& question)
    {
        if (question.answers.size() != 2) {
            Note(element.line,
                 QStringLiteral("у вопроса «верно или неверно» не два ответа, вопрос пропущен"));
            return false;
        }
        // The test shows its own words; "true" comes first.
        if (question.answers[0].text.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            std::swap(question.answers[0], question.answers[1]);
        question.answers[0].text = {TextFormat::Plain, QStringLiteral("Верно")};
        question.answers[1].text = {TextFormat::Plain, QStringLiteral("Неверно")};
        return true;
    }

    // With `typed`, an answer is something the student enters, so it is kept as plain text without
    // format or pictures. Numerical questions are picked out by their type before `typed` is
    // looked at.
    void Answers(const Element& element, Question& question, bool typed)
    {
        for (const Element& child : element.children) {
            if (child.name != QLatin1String("answer"))
                continue;
            Answer answer;
            const std::optional<Credit> credit = CreditFromText(child.attribute("fraction"));
            if (!credit)
                Note(child.line, QStringLiteral("оценка ответа «%1» — не число, взят 0")
                                     .arg(child.attribute("fraction")));
            answer.credit = credit.value_or(0);
            const Element* text = child.child("text");
            const QString body = text != nullptr ? text->text.trimmed() : QString();
            if (question.type == QuestionType::Numerical) {
                bool ok = false;
                answer.value = body.toDouble(&ok);
                // A missing tolerance is an empty string, which converts to 0: only the exact
                // value counts.
                answer.tolerance = child.childText("tolerance").toDouble();
                if (!ok && body != QLatin1String("*"))
                    Note(child.line, QStringLiteral("ответ «%1» — не число, взят 0").arg(body));
                if (body == QLatin1String("*"))
                    Note(child.line,
                         QStringLiteral("ответ «*» (любое число) не переносится, взят 0"));
            } else if (typed) {
                answer.text = {TextFormat::Plain, body};
            } else {
                // The answer element itself is the holder: its format attribute, text and files
                // sit directly on it.
                answer.text = Text(&child);
            }
            answer.feedback = Text(child.child("feedback"));
            question.answers.push_back(std::move(answer));
        }
    }

    // A pair becomes one Answer: the subquestion's text is the prompt, with format and pictures,
    // and the nested answer is the plain text to match it with.
    void Pairs(const Element& element, Question& question)
    {
        for (const Element& child : element.children) {
            if (child.name != QLatin1String("subquestion"))
                continue;
            Answer answer;
            answer.prompt = Text(&child);
            answer.text = {TextFormat::Plain, child.childText("answer")};
            question.answers.push_back(std::move(answer));
        }
    }

    // Moodle often writes these elements empty, so only those with text are noted, at most once
    // per name.
    void NoteLosses(const Element& element)
    {
        static const char* const lost[] = {"correctfeedback", "partiallycorrectfeedback",
                                           "incorrectfeedback", "hint"};
        for (const char* name : lost) {
            if (const Element* found = element.child(name);
                found != nullptr && !element.childText(name).isEmpty())
                Note(found->line, QStringLiteral("<%1> не переносится").arg(QLatin1String(name)));
        }
    }

    // The text of an element holding <text> and its pictures (<file>).
    RichText Text(const Element* holder)
    {
        // A null holder is an ordinary case: callers pass child() straight in, and an optional
        // element such as feedback may be absent.
        if (holder == nullptr)
            return {};
        const Element* inner = holder->child("text");
        RichText text{FormatFrom(holder->attribute("format")),
                      inner != nullptr ? inner->text.trimmed() : QString()};
        // Pictures come first, so SafeText already sees the names under which the test keeps them
        // and not the @@PLUGINFILE@@ addresses.
        if (text.format == TextFormat::Html) {
            text.text = TakePictures(*holder, text.text);
            text = SafeText(text, number_, holder->line, result_.notes);
        }
        return text;
    }

    // Puts the element's pictures into the test under names of their own
    // and points the text's @@PLUGINFILE@@ addresses at them.
    QString TakePictures(const Element& holder, QString html)
    {
        for (const Element& file : holder.children) {
            if (file.name != QLatin1String("file"))
                continue;
            const QString name = file.attribute("name");
            // fromBase64 passes over characters outside its alphabet, so line breaks and
            // indentation in the data do no harm.
            const QByteArray bytes = QByteArray::fromBase64(file.text.toLatin1());
            if (!IsValidPictureName(name)) {
                Note(file.line,
                     QStringLiteral("рисунок с именем «%1» не годится, пропущен").arg(name));
                continue;
            }
            // One bad picture costs only itself: the exception becomes a note and the import goes
            // on.
            try {
                CheckPicture(name, bytes);
            } catch (const ETestFileError& error) {
                Note(file.line, QString::fromUtf8(error.what()) + QStringLiteral(", пропущен"));
                continue;
            }
            const QString kept = KeepPicture(name, bytes);
            // The text may hold the name percent-encoded or as it is, so both forms are replaced:
            // for "a b.png", first the address ending in "a%20b.png", then the one ending in "a
            // b.png". `kept` can differ from `name` when the test already has another picture of
            // that name.
            html.replace(kPluginFile + QString::fromUtf8(QUrl::toPercentEncoding(name)), kept);
            html.replace(kPluginFile + name, kept);
        }
        return html;
    }

    // Returns the name the picture is stored under. If "a.png" is taken by other bytes, "a-2.png"
    // is tried, then "a-3.png"; the number is always put into the original name, so suffixes do
    // not pile up. It goes before the last dot to leave the extension in place.
    QString KeepPicture(const QString& name, const QByteArray& bytes)
    {
        QString kept = name;
        for (int n = 2;; ++n) {
            const auto it = result_.test.pictures.find(kept);
            if (it == result_.test.pictures.end()) {
                result_.test.pictures.emplace(kept, bytes);
                return kept;
            }
            // The same picture under the same name, as when several answers show it, is stored
            // once and shared.
            if (it->second == bytes)
                return kept;
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            kept = name.left(dot) + QStringLiteral("-%1").arg(n) + name.mid(dot);
        }
    }

    Imported result_;
    QString category_;
    // Number of the current question, counted from 1; 0 until the first one is met.
    int number_ = 0;
};

// Writes in a single pass, so each element's parts must be produced in their final order. The test
// is only borrowed and must outlive the writer.
class MoodleWriter {
public:
    explicit MoodleWriter(const Test& test) : test_(test), xml_(&result_.bytes)
    {
        xml_.setAutoFormatting(true);
    }

    Exported Run()
    {
        xml_.writeStartDocument();
        xml_.writeStartElement(QStringLiteral("quiz"));
        QString category;
        for (const Question& question : test_.questions) {
            // A category entry holds for all questions after it, so one is written only where the
            // category changes: A, A, B, A gives three entries.
            if (question.category != category || &question == &test_.questions.front()) {
                category = question.category;
                Category(category);
            }
            Write(question);
        }
        xml_.writeEndElement();
        xml_.writeEndDocument();
        return std::move(result_);
    }

private:
    void Category(const QString& category)
    {
        if (category.isEmpty())
            return;
        xml_.writeStartElement(QStringLiteral("question"));
        xml_.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
        xml_.writeStartElement(QStringLiteral("category"));
        xml_.writeTextElement(QStringLiteral("text"), QStringLiteral("$course$/") + category);
        xml_.writeEndElement();
        xml_.writeEndElement();
    }

    // The counterpart of MoodleReader::Body(). Both choice types share "multichoice" and are told
    // apart by the "single" element; true/false is a single choice with a flag.
    static QString TypeName(const Question& question)
    {
        switch (question.type) {
        case QuestionType::SingleChoice:
            return question.trueFalse ? QStringLiteral("truefalse") : QStringLiteral("multichoice");
        case QuestionType::MultipleChoice: return QStringLiteral("multichoice");
        case QuestionType::ShortAnswer: return QStringLiteral("shortanswer");
        case QuestionType::Numerical: return QStringLiteral("numerical");
        case QuestionType::Matching: return QStringLiteral("matching");
        case QuestionType::Ordering: return QStringLiteral("ordering");
        case QuestionType::Description: return QStringLiteral("description");
        }
        return {};
    }

    void Write(const Question& question)
    {
        xml_.writeStartElement(QStringLiteral("question"));
        xml_.writeAttribute(QStringLiteral("type"), TypeName(question));
        xml_.writeStartElement(QStringLiteral("name"));
        xml_.writeTextElement(QStringLiteral("text"), question.name);
        xml_.writeEndElement();
        Text(QStringLiteral("questiontext"), question.text);
        Text(QStringLiteral("generalfeedback"), question.feedback);
        // 17 significant digits bring a double back unchanged: 0.1 is written as
        // 0.10000000000000001 and reads as the same value.
        xml_.writeTextElement(QStringLiteral("defaultgrade"),
                              QString::number(question.weight, 'g', 17));
        xml_.writeTextElement(QStringLiteral("idnumber"), question.id);
        if (!question.textAfter.empty())
            result_.notes.push_back(
                {int(&question - test_.questions.data()) + 1, 0,
                 QStringLiteral("место пропуска в тексте в Moodle XML не переносится")});
        Body(question);
        xml_.writeEndElement();
        ++result_.written;
    }

    void Body(const Question& question)
    {
        const QString shuffle =
            question.shuffleAnswers ? QStringLiteral("true") : QStringLiteral("false");
        switch (question.type) {
        case QuestionType::SingleChoice:
        case QuestionType::MultipleChoice:
            // A true/false question has neither element: its type already fixes the number of
            // right answers and their order.
            if (!question.trueFalse) {
                xml_.writeTextElement(QStringLiteral("single"),
                                      question.type == QuestionType::SingleChoice
                                          ? QStringLiteral("true")
                                          : QStringLiteral("false"));
                xml_.writeTextElement(QStringLiteral("shuffleanswers"), shuffle);
            }
            Answers(question);
            break;
        case QuestionType::ShortAnswer:
            xml_.writeTextElement(QStringLiteral("usecase"), question.caseSensitive
                                                                 ? QStringLiteral("1")
                                                                 : QStringLiteral("0"));
            Answers(question);
            break;
        case QuestionType::Numerical: Answers(question); break;
        case QuestionType::Matching:
            xml_.writeTextElement(QStringLiteral("shuffleanswers"), shuffle);
            Pairs(question);
            break;
        case QuestionType::Ordering: Answers(question); break;
        case QuestionType::Description: break;
        }
    }

    void Answers(const Question& question)
    {
        for (std::size_t i = 0; i < question.answers.size(); ++i) {
            const Answer& answer = question.answers[i];
            xml_.writeStartElement(QStringLiteral("answer"));
            // An ordering question has no credits of its own, so the position serves: the third
            // answer gets 3 * kFullCredit / 100. On import these are dropped again and the order
            // of the elements counts.
            const Credit credit = question.type == QuestionType::Ordering
                                      ? Credit(i + 1) * kFullCredit / 100
                                      : answer.credit;
            xml_.writeAttribute(QStringLiteral("fraction"), CreditText(credit));
            // The words go by position, not by the answer's text, which holds the test's own
            // wording. This relies on the true answer being at index 0.
            if (question.trueFalse) {
                TextBody(QStringLiteral("plain_text"),
                         i == 0 ? QStringLiteral("true") : QStringLiteral("false"));
            } else if (question.type == QuestionType::Numerical) {
                TextBody(QStringLiteral("plain_text"), QString::number(answer.value, 'g', 17));
                xml_.writeTextElement(QStringLiteral("tolerance"),
                                      QString::number(answer.tolerance, 'g', 17));
            } else {
                TextBody(FormatName(answer.text.format), Pictured(answer.text));
            }
            Text(QStringLiteral("feedback"), answer.feedback);
            xml_.writeEndElement();
        }
    }

    // The prompt goes on the subquestion with its format and pictures; the match is written as
    // bare text, which is how the reader's Pairs() takes it.
    void Pairs(const Question& question)
    {
        for (const Answer& answer : question.answers) {
            xml_.writeStartElement(QStringLiteral("subquestion"));
            TextBody(FormatName(answer.prompt.format), Pictured(answer.prompt));
            xml_.writeStartElement(QStringLiteral("answer"));
            xml_.writeTextElement(QStringLiteral("text"), answer.text.text);
            xml_.writeEndElement();
            xml_.writeEndElement();
            if (!answer.feedback.empty())
                result_.notes.push_back(
                    {0, 0,
                     QStringLiteral("отзыв к паре соответствия в Moodle XML не переносится")});
        }
    }

    // <text> inside the current element, with the format on that element.
    void TextBody(const QString& format, const QString& text)
    {
        // An attribute can only be added right after its start tag, so callers must open the
        // element and write nothing into it before calling this.
        xml_.writeAttribute(QStringLiteral("format"), format);
        xml_.writeStartElement(QStringLiteral("text"));
        // HTML would turn into a mass of escapes, so text with either character goes out as CDATA.
        // writeCDATA splits the section where the text itself contains its end mark.
        if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('&')))
            xml_.writeCDATA(text);
        else
            xml_.writeCharacters(text);
        xml_.writeEndElement();
        // `pending_` was filled by Pictured() while the arguments of this call were evaluated. The
        // files go beside the text, inside the same holder, where the reader looks for them;
        // clearing the list keeps them out of the next element.
        Files(pending_);
        pending_.clear();
    }

    void Text(const QString& element, const RichText& text)
    {
        xml_.writeStartElement(element);
        TextBody(FormatName(text.format), Pictured(text));
        xml_.writeEndElement();
    }

    // The text with its pictures' addresses as Moodle writes them; the
    // pictures go after its <text>.
    QString Pictured(const RichText& text)
    {
        if (text.format != TextFormat::Html)
            return text.text;
        QString html = text.text;
        for (const QString& name : CleanHtml(text.text).pictures) {
            // The first pass over a name has already replaced all its occurrences, and a second
            // entry would write the file twice.
            if (std::find(pending_.begin(), pending_.end(), name) != pending_.end())
                continue;
            pending_.push_back(name);
            // The name "a b.png" in src becomes "@@PLUGINFILE@@/a%20b.png". Prefix and name go in
            // through one arg call, so the percent signs of the encoded name are not read as place
            // markers.
            html.replace(QStringLiteral("src=\"%1\"").arg(name),
                         QStringLiteral("src=\"%1%2\"")
                             .arg(kPluginFile, QString::fromUtf8(QUrl::toPercentEncoding(name))));
        }
        return html;
    }

    void Files(const std::vector<QString>& names)
    {
        for (const QString& name : names) {
            const auto it = test_.pictures.find(name);
            // A text can name a picture the test does not hold; there are no bytes to write for
            // it.
            if (it == test_.pictures.end())
                continue;
            xml_.writeStartElement(QStringLiteral("file"));
            xml_.writeAttribute(QStringLiteral("name"), name);
            xml_.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
            xml_.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
            xml_.writeCharacters(QString::fromLatin1(it->second.toBase64()));
            xml_.writeEndElement();
        }
    }

    const Test& test_;
    Exported result_;
    // Must stay below `result_`: it is built with a pointer to the result's bytes, and members are
    // built in the order they are declared.
    QXmlStreamWriter xml_;
    // Pictures of the text being written, between Pictured(), which collects them, and TextBody(),
    // which writes and clears them.
    std::vector<QString> pending_;
};

} // namespace

Imported ImportMoodleXml(const QByteArray& source, const QString& title)
{
    CheckUtf8Source(source); // refuses a source that is not UTF-8, with its line
    // Bytes can be valid UTF-8 and still be declared otherwise, as in a plain ASCII file marked
    // windows-1251. The XML reader follows the declaration, so any other encoding is refused here;
    // without a declaration, XML means UTF-8.
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)"));
    // The declaration can only stand at the very start, so 200 bytes are enough. A character cut
    // in two at the end does not disturb the match.
    const QRegularExpressionMatch match = declaration.match(QString::fromUtf8(source.left(200)));
    if (match.hasMatch() &&
        match.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        throw ETestFileError(QStringLiteral("кодировка «%1»: читаются только файлы в UTF-8")
                                 .arg(match.captured(1))
                                 .toStdString());
    Imported imported = MoodleReader(title).Run(source);
    // Comes last because it needs every question in place, including those whose unusable id the
    // reader has emptied.
    AssignMissingIds(imported.test);
    return imported;
}

Exported ExportMoodleXml(const Test& test) { return MoodleWriter(test).Run(); }
