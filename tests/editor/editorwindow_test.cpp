// The editor's parts on the offscreen platform over the test-file library:
// each type's answers table, undo and redo over a run of edits, pasting an
// image and rich text, the autosave given back after a kill, the lock, the
// preview's key and the command line that opens a question.
#include <QApplication>
#include <QBuffer>
#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "editor/notesdialog.h"
#include "editor/answerstable.h"
#include "editor/autosave.h"
#include "editor/editorcommand.h"
#include "editor/editorwindow.h"
#include "editor/pictureintake.h"
#include "editor/questioneditor.h"
#include "editor/questionlist.h"
#include "editor/richtextedit.h"
#include "editor/testdocument.h"
#include "testfile/safehtml.h"
#include "testfile/testcheck.h"
#include "testfile/testfileerror.h"
#include "testfile/testfiles.h"
#include "testfile/testrun.h"
#include "testresults/publishedkeys.h"
#include "testrun/testrunwindow.h"

#include <sys/stat.h>

namespace {

// Pastes `mime` as Ctrl+V would, through the clipboard.
void Paste(QTextEdit& edit, QMimeData* mime)
{
    // The clipboard takes ownership of the mime data, which is why the callers create it with new
    // and do not delete it; an object on the stack would be destroyed a second time.
    QGuiApplication::clipboard()->setMimeData(mime);
    edit.paste();
}

// Encodes a plain one-colour image in memory, so a test gets genuine PNG bytes of a chosen size
// without keeping picture files beside the sources.
QByteArray Png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The id comes from NewItemId on each call, so two runs of EveryType() are not meant to compare
// equal; a test keeps the Test it built and compares against that one.
Answer Item(const char* text, double percent)
{
    Answer answer;
    answer.id = NewItemId();
    answer.text = {TextFormat::Plain, QString::fromUtf8(text)};
    answer.credit = CreditFromPercent(percent);
    return answer;
}

// A valid test with one question of each type.
Test EveryType()
{
    // The questions NewTest brings are dropped first, so the indexes are fixed and the tests below
    // rely on them: 0 single choice, 1 multiple choice, 2 short answer, 3 numerical, 4 matching, 5
    // ordering, 6 description.
    Test test = NewTest();
    test.title = QStringLiteral("Все виды");
    test.questions.clear();
    const auto ask = [&test](QuestionType type, std::vector<Answer> answers) {
        Question question = NewQuestion(type);
        question.text = {TextFormat::Plain, TypeName(type)};
        question.answers = std::move(answers);
        test.questions.push_back(question);
    };
    ask(QuestionType::SingleChoice, {Item("да", 100), Item("нет", 0)});
    // The two right answers share the credit, 50 + 50 = 100 percent, and the wrong one takes 100
    // away, so negative credits pass through the table and the file as well.
    ask(QuestionType::MultipleChoice, {Item("2", 50), Item("3", 50), Item("4", -100)});
    ask(QuestionType::ShortAnswer, {Item("Волга", 100)});
    // A numerical answer is held in value and tolerance, here 3.14 and 0.01, and its text stays
    // empty.
    Answer number = Item("", 100);
    number.value = 3.14;
    number.tolerance = 0.01;
    ask(QuestionType::Numerical, {number});
    Answer one = Item("один", 0);
    one.prompt = {TextFormat::Plain, QStringLiteral("1")};
    Answer two = Item("два", 0);
    two.prompt = {TextFormat::Plain, QStringLiteral("2")};
    // An answer without a prompt belongs to no pair. It stands between the two pairs, so a row
    // with an empty prompt has to survive in the middle of the table and not just at its end.
    Answer distractor = Item("сто", 0);
    ask(QuestionType::Matching, {one, distractor, two});
    ask(QuestionType::Ordering, {Item("утро", 0), Item("день", 0), Item("вечер", 0)});
    ask(QuestionType::Description, {});
    return test;
}

// The list with its drop reachable, as a drag ends in it.
class DropList : public QuestionList {
public:
    // dropEvent is protected in the base class; calling it directly lets a test hand over a drop
    // it built itself, without running a real drag, which has an event loop of its own.
    void Drop(QDropEvent* event) { dropEvent(event); }
};

// Chooses the window's menu item `title` (its mnemonic left out).
void Trigger(QWidget& window, const QString& title)
{
    // The search goes through the window's children at any depth and stops at the first match. The
    // text is compared whole, so a title that ends in an ellipsis must be given with it; text()
    // returns a copy, so removing the mnemonic leaves the menu as it was.
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text().remove(QLatin1Char('&')) == title)
            return action->trigger();
    }
    // QFAIL records the failure and returns from this function only; the calling test goes on with
    // its next line, so its later checks may fail too.
    QFAIL(qPrintable(QStringLiteral("no menu item ") + title));
}

// Answers each message box the window shows, pressing the button whose text
// starts with `button`, and keeps what the boxes said.
class BoxAnswerer {
public:
    // A message box run modally blocks the code that opened it, so the answer has to come from a
    // timer that ticks inside the box's own event loop. The object must therefore exist before the
    // call that may open a box, and it answers boxes for as long as it is in scope.
    explicit BoxAnswerer(QString button) : button_(std::move(button))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // With no modal widget, or with a modal dialog that is not a message box, the cast
            // gives null and this tick does nothing; the next one looks again 10 ms later.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The words are taken before a button is pressed, because pressing it may close the
            // box and end its life.
            said << box->text();
            for (QAbstractButton* each : box->buttons()) {
                if (each->text().remove(QLatin1Char('&')).startsWith(button_))
                    return each->click();
            }
            // No button starts with the wanted text: the box is dismissed all the same, since
            // otherwise its event loop would keep the test waiting. The test then fails on what it
            // checks afterwards, if the answer mattered.
            box->reject();
        });
        timer_.start();
    }
    // The texts in the order they were met. The tests join them and look for a phrase, so the
    // number of entries does not matter.
    QStringList said;

private:
    QString button_;
    // Declared last and so destroyed first: no tick can reach the lambda once button_ and said are
    // gone.
    QTimer timer_;
};

// Qt Test calls initTestCase once and init before each test function, then runs the slots in the
// order they are declared. The autosave folders live in data_, which is new for each function, so
// a draft or a lock left by one test is not met by the next; home_ is shared by the whole run.
class EditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The keys kept for published copies go into this run's own folder.
        QVERIFY(home_.isValid());
        // Qt's standard paths are looked up through these variables, so they are set before a test
        // asks for such a path; otherwise the run would write into the data and settings of
        // whoever starts it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
        // Both names become folders below the data path. The publishing test spells them out as
        // zachet/zachet-editor/published, so a change here has to be made there too.
        QCoreApplication::setOrganizationName(QStringLiteral("zachet"));
        QCoreApplication::setApplicationName(QStringLiteral("zachet-editor"));
    }

    void init()
    {
        // The new folder is created before the old one is let go, and letting it go deletes the
        // previous test's files.
        data_ = std::make_unique<QTemporaryDir>();
        QVERIFY(data_->isValid());
    }

    // Each type's columns, its answers shown, and an edit of one cell
    // changing that field alone.
    void answersTableFitsEveryType()
    {
        const Test test = EveryType();
        // For each type, the column to edit in the first row and the text to type there. Column 1
        // holds the credit of a single choice and the tolerance of a number, column 0 of a
        // matching question the prompt. Description has no entry, as it has no answers to edit.
        const std::map<QuestionType, std::pair<int, QString>> edits{
            {QuestionType::SingleChoice, {1, QStringLiteral("50")}},
            {QuestionType::MultipleChoice, {0, QStringLiteral("пять")}},
            {QuestionType::ShortAnswer, {0, QStringLiteral("волга*")}},
            {QuestionType::Numerical, {1, QStringLiteral("0,5")}},
            {QuestionType::Matching, {0, QStringLiteral("первый")}},
            {QuestionType::Ordering, {0, QStringLiteral("рассвет")}},
        };
        for (const Question& question : test.questions) {
            AnswersTable table;
            table.Show(question);
            const QStringList titles = AnswerColumnTitles(question.type);
            QCOMPARE(table.table()->columnCount(), titles.size());
            QCOMPARE(table.table()->rowCount(), int(question.answers.size()));
            // Read back before the edit: showing a question must lose nothing, or the comparison
            // after the edit could not tell a changed field from a dropped one.
            QCOMPARE(table.Answers(), question.answers);
            if (question.type == QuestionType::Description) {
                QVERIFY(table.isHidden());
                // Needed before the lines below: edits.at() throws for a type without an entry,
                // and an empty table has no item in row 0.
                continue;
            }
            const auto [column, text] = edits.at(question.type);
            table.table()->item(0, column)->setText(text);
            const std::vector<Answer> after = table.Answers();
            Answer expected = question.answers[0];
            // The default covers multiple choice, short answer and ordering, whose edited cell is
            // the answer's text. The number's «0,5» is expected as a tolerance of 0.5.
            switch (question.type) {
            case QuestionType::SingleChoice: expected.credit = CreditFromPercent(50); break;
            case QuestionType::Numerical: expected.tolerance = 0.5; break;
            case QuestionType::Matching: expected.prompt = {TextFormat::Plain, text}; break;
            default: expected.text = {TextFormat::Plain, text}; break;
            }
            // Whole answers are compared, so a changed id or a lost tolerance shows as well as a
            // wrong text. The second row, where there is one, shows that the edit did not spill
            // over.
            QCOMPARE(after[0], expected);
            if (after.size() > 1)
                QCOMPARE(after[1], question.answers[1]);
        }
    }

    // A credit that is not a number keeps the one before; commas are decimals.
    void creditsReadAsTheTeacherTypesThem()
    {
        Question question = EveryType().questions[1];
        AnswersTable table;
        table.Show(question);
        // The question is the multiple choice with 50, 50 and -100 percent. Row 0 becomes 33.5;
        // row 1 gets a word instead of a number and so must still read as 50.
        table.table()->item(0, 1)->setText(QStringLiteral("33,5"));
        table.table()->item(1, 1)->setText(QStringLiteral("много"));
        const std::vector<Answer> after = table.Answers();
        QCOMPARE(after[0].credit, CreditFromPercent(33.5));
        QCOMPARE(after[1].credit, question.answers[1].credit);
    }

    // A run of edits of every kind undone to the start and redone to the end.
    void undoAndRedoEverySortOfEdit()
    {
        TestDocument document;
        const Test start = EveryType();
        document.Reset(start, true);
        // One copy of the test after each edit, beginning with the untouched one, so that
        // states[i] is what i edits lead to. The groups are the exception: two commands, but one
        // copy taken after both.
        std::vector<Test> states{start};
        Question edited = start.questions[0];
        edited.text = {TextFormat::Plain, QStringLiteral("Земля круглая?")};
        document.EditQuestion(edited, QStringLiteral("text"));
        states.push_back(document.test());
        // Added after the question at index 2, so it takes index 3, and the numerical question
        // that stood there moves on to 4.
        const QString added = document.AddQuestion(QuestionType::Numerical, start.questions[2].id);
        QCOMPARE(document.IndexOf(added), 3);
        states.push_back(document.test());
        document.MoveQuestion(added, 0);
        states.push_back(document.test());
        document.DuplicateQuestion(start.questions[1].id);
        states.push_back(document.test());
        document.RemoveQuestion(start.questions[0].id);
        states.push_back(document.test());
        TestSettings settings = start.settings;
        settings.timeLimitSeconds = 600;
        document.EditSettings(QStringLiteral("Другое название"), settings);
        states.push_back(document.test());
        QuestionGroup group{NewItemId(), QStringLiteral("Трудные"), 1, {}};
        document.EditGroups({group});
        document.SetQuestionGroup(start.questions[3].id, group.id);
        QCOMPARE(GroupOf(document.test(), start.questions[3].id)->id, group.id);
        states.push_back(document.test());
        // The eight copies include the start, which leaves seven edits; the last of them took two
        // commands, so the stack holds eight steps and the two numbers agree.
        QCOMPARE(document.undoStack().count(), int(states.size()));
        QVERIFY(document.modified());
        // Walks back from states[6] to states[0]. The first pass undoes two steps, to get past
        // both group commands, and the other six passes one each: eight in all.
        for (int i = int(states.size()) - 2; i >= 0; --i) {
            document.undoStack().undo();
            if (i == int(states.size()) - 2)
                document.undoStack().undo(); // the groups took two steps
            QCOMPARE(document.test(), states[std::size_t(i)]);
        }
        // Back at the start the document must count as unchanged again, though the undone steps
        // still wait in the stack to be redone.
        QVERIFY(!document.modified());
        while (document.undoStack().canRedo())
            document.undoStack().redo();
        QCOMPARE(document.test(), states.back());
    }

    // Typing merges into one step, but never across a save.
    void typingIsOneStepUntilASave()
    {
        TestDocument document;
        document.Reset(EveryType(), true);
        Question question = document.test().questions[0];
        // Three edits of the same question under the same key, «text», are what the document joins
        // into one step; the last text, «Зем», is the one that step leads to.
        for (const char* text : {"З", "Зе", "Зем"}) {
            question.text = {TextFormat::Plain, QString::fromUtf8(text)};
            document.EditQuestion(question, QStringLiteral("text"));
        }
        QCOMPARE(document.undoStack().count(), 1);
        // The index that was saved is handed over, here 1. Were the next edit merged into the step
        // before it, no place in the stack would match the file any more; as a step of its own it
        // can be undone to reach exactly the saved text.
        document.MarkSaved(document.undoStack().index());
        question.text = {TextFormat::Plain, QStringLiteral("Земля")};
        document.EditQuestion(question, QStringLiteral("text"));
        QCOMPARE(document.undoStack().count(), 2);
        document.undoStack().undo();
        QVERIFY(!document.modified());
        QCOMPARE(document.test().questions[0].text.text, QStringLiteral("Зем"));
    }

    // Rich text pasted keeps bold, italics, sub- and superscript, lists and
    // tables and loses styles, scripts, links and outside pictures; the
    // text written is the test's subset, which the test file takes.
    void pastedRichTextIsCleaned()
    {
        RichTextEdit edit(QStringLiteral("Текст"));
        auto* mime = new QMimeData;
        // The markup mixes what the test's subset has with what it has not. A link loses its
        // address but keeps its words, so «ссылка» is looked for among the kept pieces and href
        // among the lost ones.
        mime->setHtml(QStringLiteral(
            "<html><head><style>p{color:red}</style></head><body>"
            "<p style=\"font-size:30pt\"><b>H</b><sub>2</sub>O и <i>x</i><sup>2</sup>"
            "<script>alert(1)</script><a href=\"http://example.org/\">ссылка</a>"
            "<img src=\"http://example.org/a.png\"></p><ul><li>один</li><li>два</li></ul>"
            "<table><tr><td>1</td><td>2</td></tr></table></body></html>"));
        Paste(edit, mime);
        const RichText text = edit.Text();
        QCOMPARE(text.format, TextFormat::Html);
        for (const char* kept : {"<b>H</b>", "<sub>2</sub>", "<i>x</i>", "<sup>2</sup>",
                                 "<li>один</li>", "<td>1</td>", "ссылка"})
            QVERIFY2(text.text.contains(QString::fromUtf8(kept)), qPrintable(text.text));
        // Searched for as bare pieces of text, not as tags, so a leftover attribute or the body of
        // the script shows up too.
        for (const char* lost : {"script", "alert", "href", "example.org", "style", "30pt"})
            QVERIFY2(!text.text.contains(QLatin1String(lost)), qPrintable(text.text));
        // Cleaning what has been cleaned must find nothing more to remove; this is what lets the
        // text go into a test file unchanged.
        QVERIFY(CleanHtml(text.text).removed.isEmpty());
        // Plain text stays plain.
        RichTextEdit plain(QStringLiteral("Текст"));
        auto* words = new QMimeData;
        words->setText(QStringLiteral("Сколько будет 2 + 2?"));
        Paste(plain, words);
        QCOMPARE(plain.Text(),
                 (RichText{TextFormat::Plain, QStringLiteral("Сколько будет 2 + 2?")}));
    }

    // An image on the clipboard becomes a checked PNG of the test, shown in
    // the text at the cursor and undone in one step; a picture file that is
    // not one is refused with a Russian message and changes nothing.
    void pastedImageGoesIntoTheTest()
    {
        // The first argument is the path of the class settings, empty here because nothing is
        // published; the second is the autosave folder, kept inside this test's own directory.
        EditorWindow window(QString(), data_->filePath(QStringLiteral("autosave")));
        QVERIFY(window.Start(QString(), QString()));
        const Test before = window.document().test();
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::blue);
        auto* mime = new QMimeData;
        mime->setImageData(image);
        Paste(*window.questionEditor()->text(), mime);
        const Test& test = window.document().test();
        QCOMPARE(test.pictures.size(), std::size_t(1));
        const auto& [name, bytes] = *test.pictures.begin();
        QVERIFY(name.endsWith(QLatin1String(".png")));
        QVERIFY(test.questions[0].text.text.contains(QStringLiteral("<img src=\"%1\">").arg(name)));
        // The picture must also be known to the editor's document under the same name the img tag
        // uses, for otherwise the tag would be right but the teacher would see no picture.
        QCOMPARE(window.questionEditor()
                     ->text()
                     ->document()
                     ->resource(QTextDocument::ImageResource, QUrl(name))
                     .value<QImage>()
                     .size(),
                 QSize(120, 80));
        // One undo has to take away both the tag in the text and the bytes in the test, since the
        // comparison covers the whole test and a leftover picture would break it.
        window.document().undoStack().undo();
        QCOMPARE(window.document().test(), before);

        // The name says PNG and the bytes do not, so a check that went by the extension alone
        // would let it in.
        QFile fake(data_->filePath(QStringLiteral("fake.png")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("not a picture at all");
        fake.close();
        QString refused;
        window.questionEditor()->text()->refused = [&refused](const QString& why) {
            refused = why;
        };
        auto* file = new QMimeData;
        file->setUrls({QUrl::fromLocalFile(fake.fileName())});
        Paste(*window.questionEditor()->text(), file);
        QVERIFY2(refused.contains(QStringLiteral("Рисунок")), qPrintable(refused));
        QCOMPARE(window.document().test(), before);
    }

    // A picture for an answer: beside its words in the answer's text, kept
    // in the test, shown in the table; undone in one step. Not for a typed word.
    void answerPictureGoesIntoTheTest()
    {
        EditorWindow window(QString(), data_->filePath(QStringLiteral("autosave")));
        QVERIFY(window.Start(QString(), QString()));
        const QString path = data_->filePath(QStringLiteral("кот.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Png(40, 30));
        file.close();
        AnswersTable* answers = window.questionEditor()->answers();
        QVERIFY(answers->table()->rowCount() > 0);
        // The ampersand is there on purpose: once a picture joins the words, the plain text turns
        // into HTML, and «Кот & пёс» has to be escaped to «Кот &amp; пёс» inside its paragraph,
        // with the img tag after it.
        answers->table()->item(0, 0)->setText(QStringLiteral("Кот & пёс"));
        // Copied after the words were typed, so the single undo further down must bring back the
        // words without the picture, not the answer as it was before them.
        const Test before = window.document().test();
        // PutAnswerPicture is given only the path; the answer it goes to is the one whose row is
        // current.
        answers->table()->setCurrentCell(0, 0);
        window.questionEditor()->PutAnswerPicture(path);
        const Test& test = window.document().test();
        QCOMPARE(test.pictures.size(), std::size_t(1));
        const QString name = test.pictures.begin()->first;
        const RichText& text = test.questions[0].answers[0].text;
        QCOMPARE(text.format, TextFormat::Html);
        QCOMPARE(text.text, QStringLiteral("<p>Кот &amp; пёс</p><img src=\"%1\">").arg(name));
        QVERIFY(!answers->table()->item(0, 0)->data(Qt::DecorationRole).isNull());
        window.document().undoStack().undo();
        QCOMPARE(window.document().test(), before);

        QComboBox* type = window.questionEditor()->type();
        // Setting the index from code does not send activated, which Qt keeps for a choice made by
        // the user. Without the signal sent by hand on the next line, the type in the document
        // would not be asked to change.
        type->setCurrentIndex(type->findData(int(QuestionType::ShortAnswer)));
        emit type->activated(type->currentIndex()); // as the teacher's choice does
        QCOMPARE(window.document().test().questions[0].type, QuestionType::ShortAnswer);
        answers->table()->setCurrentCell(0, 0);
        const Test typed = window.document().test();
        window.questionEditor()->PutAnswerPicture(path);
        QCOMPARE(window.document().test(), typed);
    }

    // Large pictures are offered scaled to the screen, the kind kept.
    void largePicturesScaleToTheScreen()
    {
        // 3200 by 1000 is scaled by one half to 1600 by 500: both sides shrink alike, so the
        // picture keeps its proportions.
        const IncomingPicture big = PictureFromBytes(QStringLiteral("карта.png"), Png(3200, 1000));
        QVERIFY(LargerThanScreen(big.size));
        const IncomingPicture small = ScaledToScreen(big);
        QCOMPARE(small.size, QSize(1600, 500));
        QCOMPARE(small.name, QStringLiteral("карта.png"));
        QVERIFY(!LargerThanScreen(small.size));
        QVERIFY(PictureSizeText(big).startsWith(QStringLiteral("3200 × 1000, ")));
        // A pasted image beyond the caps is refused before it is encoded.
        QImage giant(9000, 10, QImage::Format_RGB32);
        // Only 90,000 pixels in all, far fewer than the 3,200,000 of the picture above, so it is
        // the length of a side that has to cause the refusal.
        giant.fill(Qt::red);
        QVERIFY_THROWS_EXCEPTION(ETestFileError, PictureFromImage(giant));
    }

    // What a killed editor left is found by the next one, given back equal,
    // and not offered while its editor still runs.
    void autosaveIsOfferedBackAfterAKill()
    {
        const QString folder = data_->filePath(QStringLiteral("autosave"));
        Test test = EveryType();
        test.questions.push_back(NewQuestion(QuestionType::SingleChoice)); // not valid yet
        test.pictures[QStringLiteral("a.png")] = Png(10, 10);
        {
            Autosave first(folder);
            // Lock returns nothing when the lock was taken and otherwise tells who holds it, so
            // the negated check means success. The path only serves to make the key and to be
            // remembered as the source; no such file is needed.
            QVERIFY(!first.Lock(KeyForFile(QStringLiteral("/tmp/x.ztest"))));
            first.Write(test, QStringLiteral("/tmp/x.ztest"));
            // Write hands the work to the background. Until it is idle the draft may not be on
            // disk and failure() says nothing final, so the wait, ten seconds at most, comes
            // before both checks.
            QVERIFY(first.WaitForIdle(10'000));
            QVERIFY(first.failure().isEmpty());
            Autosave second(folder);
            // The first still runs: its copy is its own.
            QVERIFY(second.Orphans().empty());
            // Both objects live in one process, so the holder's process id is the test's own, and
            // that process is plainly alive: the lock may not be taken for a stale one.
            const std::optional<LockHolder> holder =
                second.Lock(KeyForFile(QStringLiteral("/tmp/x.ztest")));
            QVERIFY(holder);
            QCOMPARE(holder->pid, QCoreApplication::applicationPid());
        }
        // The lock of a process that died on this computer is stale.
        QFile lock(QDir(folder).filePath(KeyForFile(QStringLiteral("/tmp/x.ztest")) + ".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // A lock file in Qt's form: process id, program and computer name, one a line. The real
        // host name is needed, because whether a process still runs can be found out only on its
        // own computer.
        lock.write("999999\nzachet-editor\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        Autosave next(folder);
        const std::vector<Draft> drafts = next.Orphans();
        QCOMPARE(drafts.size(), std::size_t(1));
        QCOMPARE(drafts[0].source, QStringLiteral("/tmp/x.ztest"));
        // Equality covers the unfinished question and the picture's bytes, so a draft is kept as
        // it stands even when the test would not pass its checks.
        QCOMPARE(next.ReadDraft(drafts[0].key), test);
        QVERIFY(!next.Lock(drafts[0].key));
        // Masked to the reading rights of the group and of others, the permissions must come out
        // empty. The same is asked of the draft file, as it holds the right answers.
        QCOMPARE(QFileInfo(folder).permissions() &
                     (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        QCOMPARE(QFileInfo(QDir(folder).filePath(drafts[0].key + ".ztest")).permissions() &
                     (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        next.Discard();
        QVERIFY(next.WaitForIdle(10'000));
        QVERIFY(next.Orphans().empty());
        QVERIFY(!QFile::exists(QDir(folder).filePath(drafts[0].key + ".ztest")));
    }

    // The window's start offers back what a killed editor left: «Вернуть»
    // opens it as an unsaved change of its file; «Удалить» drops it.
    void startOffersTheDraftBack()
    {
        const QString folder = data_->filePath(QStringLiteral("autosave"));
        const QString path = data_->filePath(QStringLiteral("t.ztest"));
        const Test saved = EveryType();
        WriteTestFile(saved, path);
        Test edited = saved;
        edited.questions[0].text = {TextFormat::Plain, QStringLiteral("Изменённый вопрос")};
        {
            // Ends with its block without Discard, which leaves the draft on disk with no running
            // owner; that is the state the window has to find.
            Autosave killed(folder);
            QVERIFY(!killed.Lock(KeyForFile(path)));
            killed.Write(edited, QFileInfo(path).absoluteFilePath());
            QVERIFY(killed.WaitForIdle(10'000));
        }
        // The order of the two choices matters: the first pass brings the draft back and at its
        // end writes it anew, so that the second pass has one to delete.
        for (const char* choice : {"Вернуть", "Удалить"}) {
            EditorWindow window(QString(), folder);
            // Made before Start, which shows the question about the draft and does not return
            // until it is answered.
            BoxAnswerer answerer(QString::fromUtf8(choice));
            QVERIFY(window.Start(path, QString()));
            QVERIFY2(answerer.said.join(' ').contains(QStringLiteral("остался несохранённым")),
                     qPrintable(answerer.said.join(' ')));
            if (QByteArray(choice) == "Вернуть") {
                QCOMPARE(window.document().test(), edited);
                QVERIFY(window.document().modified());
                QCOMPARE(window.document().path(), QFileInfo(path).absoluteFilePath());
                // Puts the draft in place for the second pass, under the same source path; the
                // window then goes out of scope and leaves it without an owner.
                window.autosave().Write(edited, window.document().path());
                QVERIFY(window.autosave().WaitForIdle(10'000));
            } else {
                QCOMPARE(window.document().test(), saved);
                QVERIFY(!window.document().modified());
            }
        }
        QVERIFY(Autosave(folder).Orphans().empty());
    }

    // A test saved through the window reads back equal, and a second window
    // is told the file is open.
    void savedTestReadsBackAndIsLocked()
    {
        const QString path = data_->filePath(QStringLiteral("t.ztest"));
        WriteTestFile(EveryType(), path);
        EditorWindow window(QString(), data_->filePath(QStringLiteral("autosave")));
        QVERIFY(window.Open(path));
        Question question = window.document().test().questions[2];
        question.name = QStringLiteral("Река");
        window.document().EditQuestion(question, QStringLiteral("name"));
        // The spy is set up before the save starts, or a quick result could be missed. wait() runs
        // the event loop until the signal arrives, and the signal's argument is the failure text,
        // empty when the save went well.
        QSignalSpy saved(&window, &EditorWindow::saved);
        window.SaveTo(path);
        QVERIFY(saved.wait(10'000));
        QCOMPARE(saved.first().first().toString(), QString());
        QVERIFY(!window.document().modified());
        QCOMPARE(ReadTestFile(path), window.document().test());

        // The window is still in scope and holds the lock of its file, so a second Autosave over
        // the same folder must be given a holder back.
        Autosave other(data_->filePath(QStringLiteral("autosave")));
        QVERIFY(other.Lock(KeyForFile(path)));
    }

    // The preview is the run window on the test as it stands; its switch
    // shows each question's right answers.
    void previewShowsTheKeyOnRequest()
    {
        EditorWindow window(QString(), data_->filePath(QStringLiteral("autosave")));
        window.document().Reset(EveryType(), true);
        window.ShowPreview();
        TestRunWindow* preview = window.preview();
        QVERIFY(preview);
        // Looked up by type alone, so this takes the key's switch to be the first check box found
        // in the preview; another one ahead of it would be toggled instead.
        auto* key = preview->findChild<QCheckBox*>();
        QVERIFY(key);
        // Returns the text of the shown label with the right answer, or an empty string. isHidden
        // is asked rather than isVisible, as it tells whether the label itself was hidden,
        // whatever the state of the windows around it.
        const auto shownKey = [preview]() -> QString {
            for (QLabel* label : preview->findChildren<QLabel*>()) {
                if (label->text().startsWith(QStringLiteral("Верный ответ")) && !label->isHidden())
                    return label->text();
            }
            return {};
        };
        QCOMPARE(shownKey(), QString());
        key->setChecked(true);
        QVERIFY2(!shownKey().isEmpty(), "the key is not shown");
        key->setChecked(false);
        QCOMPARE(shownKey(), QString());
        preview->close();
    }

    // The window chooses the question the command line names.
    void questionChosenById()
    {
        const QString path = data_->filePath(QStringLiteral("t.ztest"));
        const Test test = EveryType();
        WriteTestFile(test, path);
        // The fifth question is named because a window that ignored the id and simply showed the
        // first one must not pass. The list and the editor are both asked afterwards, since they
        // have to agree on the question.
        const EditorCommand command =
            ParseEditorCommand({path, QStringLiteral("--question"), test.questions[4].id});
        QCOMPARE(command.action, EditorCommand::Action::Window);
        EditorWindow window(QString(), data_->filePath(QStringLiteral("autosave")));
        QVERIFY(window.Start(command.input, command.question));
        QCOMPARE(window.questionList()->ChosenId(), test.questions[4].id);
        QCOMPARE(window.questionEditor()->questionId(), test.questions[4].id);
        // An unknown id is told by the return value, so a caller can react to a question that is
        // no longer in the test.
        QVERIFY(!window.ChooseQuestion(QStringLiteral("no-such-id")));
    }

    void commandLineOpensTheWindow()
    {
        QCOMPARE(ParseEditorCommand({}).action, EditorCommand::Action::Window);
        QCOMPARE(ParseEditorCommand({QStringLiteral("a.ztest")}).input, QStringLiteral("a.ztest"));
        // In turn: a question without a file, two files, a file to open together with an import,
        // and an output with nothing to import. In each the request has no single meaning, so no
        // window is opened.
        for (const QStringList& wrong :
             {QStringList{QStringLiteral("--question"), QStringLiteral("x")},
              QStringList{QStringLiteral("a.ztest"), QStringLiteral("b.ztest")},
              QStringList{QStringLiteral("a.ztest"), QStringLiteral("--import"),
                          QStringLiteral("b.gift"), QStringLiteral("--output"),
                          QStringLiteral("c.ztest")},
              QStringList{QStringLiteral("--output"), QStringLiteral("c.ztest")}})
            QCOMPARE(ParseEditorCommand(wrong).action, EditorCommand::Action::Mistake);
    }

    // A check's error marks its question in the list, is told with the
    // question to a screen reader, and stops publishing; fixed, the test is
    // published as the pupils' copy into the class's tests folder.
    void checksMarkAndGuardPublishing()
    {
        const QString folder = data_->filePath(QStringLiteral("class-tests"));
        QDir().mkpath(folder);
        const QString settings = data_->filePath(QStringLiteral("classroom.conf"));
        QFile conf(settings);
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("tests_folder = " + folder.toUtf8() + "\n");
        conf.close();
        EditorWindow window(settings, data_->filePath(QStringLiteral("autosave")));
        Test test = EveryType();
        // The other answer of this question is worth 0 already, so taking the credit from «да»
        // leaves the question without a right answer, which is an error and not a mere warning.
        test.questions[0].answers[0].credit = 0; // no right answer
        window.document().Reset(test, true);
        window.ChooseQuestion(test.questions[0].id);
        window.CheckNow();
        QVERIFY2(window.questionList()->item(0)->text().startsWith(QStringLiteral("(ошибка)")),
                 qPrintable(window.questionList()->item(0)->text()));
        QVERIFY(!window.questionList()->item(1)->text().startsWith(QLatin1Char('(')));
        const QString heard = window.questionEditor()->text()->accessibleDescription();
        // The words for a screen reader carry the place in the test, 1 of the seven questions of
        // EveryType(), then the type, then the error, so a teacher who does not see the mark in
        // the list still learns of it.
        QVERIFY2(heard.startsWith(QStringLiteral("Вопрос 1 из 7, выбор одного ответа. Ошибка: ")),
                 qPrintable(heard));
        {
            // The block ends this helper before the next one is made; otherwise two timers would
            // compete for the boxes of the second attempt, and either could take the words the
            // other is asked for.
            BoxAnswerer answerer(QStringLiteral("Копия"));
            Trigger(window, QStringLiteral("Опубликовать для класса"));
            QVERIFY(answerer.said.join(' ').contains(QStringLiteral("есть ошибки")));
        }
        QVERIFY(QDir(folder).isEmpty());

        Question fixed = window.document().test().questions[0];
        fixed.answers[0].credit = kFullCredit;
        window.document().EditQuestion(fixed, QStringLiteral("answers"));
        QStringList errors;
        // The remaining errors are gathered and checked on their own, so that a failure names the
        // problem instead of showing up later as a file that was not written.
        for (const TestProblem& problem : CheckTest(window.document().test())) {
            if (problem.severity == TestProblem::Severity::Error)
                errors << problem.text;
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('|'))));
        BoxAnswerer answerer(QStringLiteral("Копия"));
        Trigger(window, QStringLiteral("Опубликовать для класса"));
        // The published file takes its name from the test's title, «Все виды», with the test
        // extension added.
        QVERIFY2(QFile::exists(QDir(folder).filePath(QStringLiteral("Все виды.ztest"))),
                 qPrintable(answerer.said.join(QLatin1Char('|'))));
        const Test published =
            ReadTestFile(QDir(folder).filePath(QStringLiteral("Все виды.ztest")));
        QVERIFY(published.withoutKey);
        QCOMPARE(published.questions.size(), test.questions.size());
        QVERIFY(answerer.said.join(' ').contains(folder));
        // The key stays with the editor, named by the copy's hash, the
        // teacher's alone; the copy made from it again is the one published.
        const QString copySha = Sha256Hex(
            ReadBoundedFile(QDir(folder).filePath(QStringLiteral("Все виды.ztest")), 1 << 20));
        const QString kept = home_.filePath(QStringLiteral("zachet/zachet-editor/published/") +
                                            copySha + QStringLiteral(".ztest"));
        QCOMPARE(PublishedKeysFolder(), QFileInfo(kept).absolutePath());
        const Test key = ReadTestFile(kept);
        QCOMPARE(key, window.document().test());
        // Making the copy must give the same bytes each time. The key is filed under the hash of
        // the copy, so if a second run differed by one byte the hash would no longer lead from the
        // copy to its key.
        QCOMPARE(Sha256Hex(PupilsCopyArchive(key, kept)), copySha);
        // Qt writes permissions as hexadecimal digits for owner, user, group and others. The mask
        // 0x0777 drops the owner's digit, which repeats the user's rights here, and what is left
        // must be 0x0600: reading and writing for the user, nothing for the rest.
        QCOMPARE(QFileInfo(kept).permissions() & 0x0777,
                 QFileDevice::ReadUser | QFileDevice::WriteUser);
        // The folder needs one right more, 0x0700 in all, because without the execute bit its
        // files could not be reached.
        QCOMPARE(QFileInfo(QFileInfo(kept).absolutePath()).permissions() & 0x0777,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    // A FIFO or a link dropped as a picture is refused at once, unread.
    void fifosAndLinksAreRefused()
    {
        EditorWindow window(QString(), data_->filePath(QStringLiteral("autosave")));
        QVERIFY(window.Start(QString(), QString()));
        const QString fifo = data_->filePath(QStringLiteral("pipe.png"));
        // Opening a FIFO to read waits until someone opens it to write, and nobody does here: code
        // that opened it in the ordinary way would hang the test rather than fail it.
        QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        const QString real = data_->filePath(QStringLiteral("real.png"));
        QFile file(real);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Png(8, 8));
        file.close();
        const QString link = data_->filePath(QStringLiteral("link.png"));
        // The link points to a proper PNG, so the refusal can only be for its being a link and not
        // for what it leads to.
        QVERIFY(QFile::link(real, link));
        const Test before = window.document().test();
        for (const QString& path : {fifo, link}) {
            QString refused;
            // Set again on each pass, because the lambda holds a reference to the string of that
            // pass, which is gone when the pass ends.
            window.questionEditor()->text()->refused = [&refused](const QString& why) {
                refused = why;
            };
            auto* mime = new QMimeData;
            mime->setUrls({QUrl::fromLocalFile(path)});
            Paste(*window.questionEditor()->text(), mime);
            QVERIFY2(!refused.isEmpty(), qPrintable(path));
            QCOMPARE(window.document().test(), before);
        }
    }

    // Alt+Down and Alt+Up (the menu's items) move the chosen question and
    // keep it chosen; Del in the list removes it; each is one undo step.
    void questionsMoveAndGoByKeyboard()
    {
        EditorWindow window(QString(), data_->filePath(QStringLiteral("autosave")));
        const Test test = EveryType();
        window.document().Reset(test, true);
        window.show();
        window.activateWindow();
        // Key presses and focus go to the active window, so the steps below would act on nothing
        // if they ran before the window became active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.ChooseQuestion(test.questions[1].id));
        Trigger(window, QStringLiteral("Вопрос ниже"));
        Trigger(window, QStringLiteral("Вопрос ниже"));
        // From index 1, two moves down lead to 3, which the list shows as number 4 since it counts
        // from one; the move up then leads to 2. The question stays chosen throughout, or the
        // second move would act on another one.
        QCOMPARE(window.document().IndexOf(test.questions[1].id), 3);
        QCOMPARE(window.questionList()->ChosenId(), test.questions[1].id);
        QVERIFY(window.questionList()->item(3)->text().startsWith(
            QStringLiteral("4. выбор нескольких")));
        Trigger(window, QStringLiteral("Вопрос выше"));
        QCOMPARE(window.document().IndexOf(test.questions[1].id), 2);
        // Del in a text deletes a letter, not the question.
        window.questionEditor()->text()->setFocus();
        // With the cursor at the start Del removes the first letter, so the text expected below is
        // the old one from its second character on.
        window.questionEditor()->text()->moveCursor(QTextCursor::Start);
        QTest::keyClick(window.questionEditor()->text(), Qt::Key_Delete);
        QCOMPARE(window.document().IndexOf(test.questions[1].id), 2);
        QCOMPARE(window.document().test().questions[2].text.text,
                 test.questions[1].text.text.mid(1));
        window.questionList()->setFocus();
        QTest::keyClick(window.questionList(), Qt::Key_Delete);
        QCOMPARE(window.document().IndexOf(test.questions[1].id), -1);
        QCOMPARE(window.document().test().questions.size(), test.questions.size() - 1);
        // Three moves, one letter and one removal: five steps. The two moves down in a row are not
        // merged as typing is.
        QCOMPARE(window.document().undoStack().count(), 5);
        while (window.document().undoStack().canUndo())
            window.document().undoStack().undo();
        QCOMPARE(window.document().test(), test);
    }

    // A question dropped on another in the list is told as the place it
    // takes: before the one it was dropped on, counted without itself.
    void questionsMoveByDrag()
    {
        DropList list;
        const Test test = EveryType();
        list.Show(test);
        list.resize(400, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy dropped(&list, &QuestionList::questionDropped);
        // From, onto and the place told. Question 0 dropped on 3: with 0 taken out, 3 stands at 2,
        // so 2 is told. Question 5 dropped on 1 takes place 1, as nothing before it shifts.
        // Dropped on itself, 2 stays 2.
        const std::vector<std::tuple<int, int, int>> cases{{0, 3, 2}, {5, 1, 1}, {2, 2, 2}};
        for (const auto& [from, onto, to] : cases) {
            list.Choose(test.questions[std::size_t(from)].id);
            // The mime data is empty, so the drop cannot say what is being moved; the list has to
            // go by the question chosen just before.
            QMimeData mime;
            QDropEvent drop(QPointF(list.visualItemRect(list.item(onto)).center()), Qt::MoveAction,
                            &mime, Qt::LeftButton, Qt::NoModifier);
            list.Drop(&drop);
            QCOMPARE(dropped.size(), 1);
            QCOMPARE(dropped.first().at(0).toString(), test.questions[std::size_t(from)].id);
            QCOMPARE(dropped.first().at(1).toInt(), to);
            // The list itself moves nothing: the test does, and the list follows.
            QCOMPARE(list.item(from)->data(Qt::UserRole).toString(),
                     test.questions[std::size_t(from)].id);
            dropped.clear();
        }
    }

    // Import and export through the menu: what could not be carried over is
    // listed line by line, and the imported questions are the test.
    void importAndExportListWhatTheyLeftOut()
    {
        EditorWindow window(QString(), data_->filePath(QStringLiteral("autosave")));
        QVERIFY(window.Start(QString(), QString()));
        const QString gift = data_->filePath(QStringLiteral("осень.gift"));
        QFile source(gift);
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("::Сложение:: Два плюс два {=четыре ~пять}\n\n::Эссе:: Опишите осень {}\n");
        source.close();
        const auto listed = [](QStringList& lines) {
            // Must be called before the import or export: the zero timer fires once the modal
            // dialog runs its event loop, reads the lines and closes it, which lets the blocked
            // call return. If no such dialog is up, the lines stay empty and the comparison fails.
            QTimer::singleShot(0, [&lines] {
                auto* dialog = qobject_cast<NotesDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                for (int row = 0; row < dialog->list()->count(); ++row)
                    lines << dialog->list()->item(row)->text();
                dialog->close();
            });
        };
        QStringList imported;
        listed(imported);
        window.ImportFrom(gift);
        QCOMPARE(imported, QStringList{QStringLiteral(
                               "вопрос 2, строка 3: вопрос-эссе («{}») не поддерживается, "
                               "вопрос пропущен")});
        // Only the imported question is there: it takes the place of what the new test had, and
        // the skipped essay leaves no blank behind.
        QCOMPARE(window.document().test().questions.size(), std::size_t(1));
        QCOMPARE(window.document().test().questions[0].name, QStringLiteral("Сложение"));

        QStringList exported;
        listed(exported);
        const QString aiken = data_->filePath(QStringLiteral("осень.txt"));
        window.ExportTo(aiken, QStringLiteral("aiken"));
        QCOMPARE(exported,
                 QStringList{QStringLiteral("вопрос 1: название вопроса в Aiken не переносится")});
        QFile written(aiken);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file is written in spite of the note, and begins with the question's text, as the
        // name was left out.
        QVERIFY(written.readAll().startsWith("Два плюс два"));
    }

    // «Печать вариантов…» opens the paper dialog over the test as it stands.
    void printVariantsOpensThePaperDialog()
    {
        EditorWindow window(QString(), data_->filePath(QStringLiteral("autosave")));
        window.document().Reset(EveryType(), true);
        QString opened;
        // Set before the menu item is triggered, for the dialog blocks until it is closed. Its
        // class is read from the meta-object, so the test needs no header of the dialog; with no
        // dialog the name stays empty.
        QTimer::singleShot(0, [&opened] {
            QWidget* dialog = QApplication::activeModalWidget();
            opened = dialog ? QString::fromLatin1(dialog->metaObject()->className()) : QString();
            if (dialog)
                dialog->close();
        });
        Trigger(window, QStringLiteral("Печать вариантов…"));
        QCOMPARE(opened, QStringLiteral("PaperDialog"));
    }

    // Every control of the window has a name a screen reader says.
    void everyControlIsNamed()
    {
        EditorWindow window(QString(), data_->filePath(QStringLiteral("autosave")));
        QVERIFY(window.Start(QString(), QString()));
        window.show();
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            // Passed over are widgets that take no focus or are hidden, buttons, which are read by
            // their own text, and the inner parts of tables, spin boxes and combo boxes. Some of
            // these classes are private to Qt, so they are told by name through inherits().
            if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(&window) ||
                qobject_cast<QAbstractButton*>(widget) || widget->inherits("QScrollBar") ||
                widget->inherits("QHeaderView") || widget->inherits("QTableCornerButton") ||
                widget->parentWidget()->inherits("QAbstractSpinBox") ||
                widget->parentWidget()->inherits("QComboBox") ||
                widget->inherits("QSplitterHandle"))
                continue;
            QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());
        }
    }

private:
    std::unique_ptr<QTemporaryDir> data_;
    // Made with the test object, so the folder is there before initTestCase points the environment
    // to it, and removed only after the last test.
    QTemporaryDir home_;
};

} // namespace

// Makes the QApplication that widgets and the clipboard need, then runs the slots. The class is
// declared with Q_OBJECT in a source file, so its generated code is included after it, at the end.
QTEST_MAIN(EditorTest)
#include "editorwindow_test.moc"
