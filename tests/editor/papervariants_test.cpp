// Paper variants as printed: every variant's questions and options in the
// order a pupil's run with its seed would show them, each key sheet's
// answers read back against the letters and numbers printed in its own
// variant, the fonts embedded, the test's pictures and nothing else shown.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "paperfixture.h"
#include "qtfolder.h"
#include "testfile/pupilcopy.h"

namespace {

// Variant i, counted from zero, is drawn with kSeed + i, so the third variant uses 20260903.
constexpr std::uint64_t kSeed = 20'260'901;

// Indexed by an option's place in the variant, so a question read back here may have at most six
// options. They are UTF-8 Cyrillic letters and go through fromUtf8 before they are compared.
const char* const kLetters[] = {"А", "Б", "В", "Г", "Д", "Е"};

// How each question begins on paper, to find it in the text.
QString Opening(const Question& question)
{
    // This question is looked up by a fixed sentence. The others must print their text exactly as
    // stored, with single spaces, because PdfText collapses runs of them.
    if (question.id == QLatin1String("q-single"))
        return QStringLiteral("Какая дробь больше всех?");
    return question.text.text;
}

// The part of `text` from `from` to the first of `ends` found after it.
QString Between(const QString& text, const QString& from, const QStringList& ends)
{
    // The result starts with `from` itself, and is empty when `from` is missing. With text "a b
    // c", from "a" and ends {"c", "b"} it is "a ": the nearest end wins, whatever the order of the
    // list.
    const qsizetype start = text.indexOf(from);
    if (start < 0)
        return {};
    qsizetype end = text.size();
    for (const QString& each : ends) {
        // The search starts behind `from`, so callers may pass a list of ends that contains `from`
        // too. An end that is not found is skipped, and with none found the part runs to the end
        // of the text.
        const qsizetype at = text.indexOf(each, start + from.size());
        if (at >= 0)
            end = std::min(end, at);
    }
    return text.mid(start, end - start);
}

// The letter printed before `option` in a question's part of the page.
QString LetterOf(const QString& part, const QString& option)
{
    // The option is escaped, to be matched literally, and must be followed by a space or the end,
    // so "0,12" is not found in "0,125". Without a match the letter is empty.
    const QRegularExpression mark(QStringLiteral("(\\S)\\) ") + QRegularExpression::escape(option) +
                                  QStringLiteral("(?= |$)"));
    return mark.match(part).captured(1);
}

// Like LetterOf, but for the prompts of a matching question, which are marked "1. " rather than
// with a letter and a bracket.
QString NumberOf(const QString& part, const QString& prompt)
{
    const QRegularExpression mark(QStringLiteral("(\\d+)\\. ") +
                                  QRegularExpression::escape(prompt) + QStringLiteral("(?= |$)"));
    return mark.match(part).captured(1);
}

// Gives the answer's text, not its prompt, and an empty string for an unknown id.
QString TextOf(const Question& question, const QString& id)
{
    for (const Answer& answer : question.answers) {
        if (answer.id == id)
            return answer.text.text;
    }
    return {};
}

// The key a teacher reads off the printed question: the marks the page
// gives the right answers.
QString KeyReadFromPage(const Question& question, const QString& part)
{
    QStringList marks;
    switch (question.type) {
    case QuestionType::SingleChoice:
    case QuestionType::MultipleChoice:
        // An answer counts only if its text is listed here and its credit is above zero, so a new
        // right answer in a choice question must be added to the list. The order of the list has
        // no effect, since the marks are sorted below.
        for (const QString& text : {QStringLiteral("одна вторая"), QStringLiteral("одна шестая"),
                                    QStringLiteral("две четвёртых"), QStringLiteral("три шестых"),
                                    QStringLiteral("четыре"), QStringLiteral("три")}) {
            for (const Answer& answer : question.answers) {
                if (answer.text.text == text && answer.credit > 0)
                    marks << LetterOf(part, text) +
                                 (text == QStringLiteral("одна шестая") ? " (50 %)" : "");
            }
        }
        marks.sort();
        return marks.join(", ");
    case QuestionType::Matching:
        for (const Answer& answer : question.answers) {
            // An answer without a prompt is an extra text that belongs to no number, so it has no
            // place in the key.
            if (!answer.prompt.empty())
                marks << NumberOf(part, answer.prompt.text) + " — " +
                             LetterOf(part, answer.text.text);
        }
        // This sorts as text, so "10 — А" would come before "2 — А". Sorted orders the printed key
        // the same way, which keeps the two comparable.
        marks.sort();
        return marks.join(", ");
    case QuestionType::Ordering:
        // The answers are stored in the right order, so their letters are joined as they come.
        // Sorting them would destroy the very thing the key tells.
        for (const Answer& answer : question.answers)
            marks << LetterOf(part, answer.text.text);
        return marks.join(", ");
    // A typed answer leaves nothing to read on the question's page, so this key and the number's
    // below are fixed texts that must follow the paper test.
    case QuestionType::ShortAnswer: return QStringLiteral("знаменатель; знамен* (50 %)");
    case QuestionType::Numerical: return QStringLiteral("0,25 ± 0,001");
    case QuestionType::Description: break;
    }
    return {};
}

// Sorted as KeyReadFromPage sorts, for keys whose order the page does not fix.
QString Sorted(const QString& key, const Question& question)
{
    if (question.type == QuestionType::Ordering || question.type == QuestionType::ShortAnswer ||
        question.type == QuestionType::Numerical)
        return key;
    // Splitting at a comma with a space leaves decimal commas such as "0,25" whole.
    QStringList parts = key.split(QStringLiteral(", "));
    parts.sort();
    return parts.join(", ");
}

// Each call writes to the same name in the folder, so an earlier PDF must be read before the next
// is written. A failed open or a short write gives an empty path.
QString WritePdf(const QtTemporaryFolder& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("варианты.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

// The first two tests check keys and draws without making a PDF; the others render with PaperPdf
// and judge what poppler's tools read from the file.
class PaperVariantsTest : public QObject {
    Q_OBJECT

private slots:
    // Options are answer ids in printed order, so their places give the letters: in the first row
    // a4 is А and a1 is В. Choices are the lettered texts of a matching question and stay empty
    // for the other types.
    void keyGivesTheRightAnswersInTheVariantsOrder_data()
    {
        QTest::addColumn<QString>("questionId");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("key");
        QTest::newRow("single, a partial answer marked")
            << QStringLiteral("q-single") << QStringList{"a4", "a3", "a1", "a2"} << QStringList{}
            << QStringLiteral("А (50 %), В");
        QTest::newRow("multiple, the wrong ones left out")
            << QStringLiteral("q-multiple") << QStringList{"b3", "b2", "b4", "b1"} << QStringList{}
            << QStringLiteral("Б, Г");
        QTest::newRow("typed word, partial forms marked")
            << QStringLiteral("q-word") << QStringList{} << QStringList{}
            << QStringLiteral("знаменатель; знамен* (50 %)");
        QTest::newRow("number with a decimal comma")
            << QStringLiteral("q-number") << QStringList{} << QStringList{}
            << QStringLiteral("0,25 ± 0,001");
        // The prompts e3, e1, e2 are numbered 1 to 3 and the texts lettered А to Г. The key then
        // pairs e3 with "0,125", e1 with "0,5" and e2 with "0,25", while "0,3" at А belongs to no
        // prompt.
        QTest::newRow("matching, prompts by number and texts by letter")
            << QStringLiteral("q-pairs") << QStringList{"e3", "e1", "e2"}
            << QStringList{"0,3", "0,25", "0,125", "0,5"} << QStringLiteral("1 — В, 2 — Г, 3 — Б");
        // The right order is f1, f2, f3, f4, and these stand at places 3, 2, 4 and 1, hence В, Б,
        // Г, А.
        QTest::newRow("ordering, the letters in the right order")
            << QStringLiteral("q-order") << QStringList{"f4", "f2", "f1", "f3"} << QStringList{}
            << QStringLiteral("В, Б, Г, А");
    }

    void keyGivesTheRightAnswersInTheVariantsOrder()
    {
        QFETCH(QString, questionId);
        QFETCH(QStringList, options);
        QFETCH(QStringList, choices);
        QFETCH(QString, key);
        const Test test = PaperTest();
        // The variant is built by hand rather than drawn, so the expected letters do not depend on
        // any seed.
        PaperVariant variant{
            1,
            {{QStringLiteral("q-about"), {}, {}},
             {questionId, {options.begin(), options.end()}, {choices.begin(), choices.end()}}}};
        const std::vector<KeyLine> lines = VariantKey(test, variant);
        QCOMPARE(lines.size(), 1u);
        // The description before it has no number.
        QCOMPARE(lines[0].number, 1);
        QCOMPARE(lines[0].answer, key);
    }

    void variantsAreDrawnAsThePupilsRunsWouldBe()
    {
        const Test test = PaperTest();
        const std::vector<PaperVariant> variants = MakePaperVariants(test, 4, kSeed);
        QCOMPARE(variants.size(), 4u);
        bool differ = false;
        for (std::size_t i = 0; i < variants.size(); ++i) {
            QCOMPARE(variants[i].number, int(i) + 1);
            QCOMPARE(variants[i].items, DrawRun(test, kSeed + i));
            differ = differ || variants[i].items != variants[0].items;
        }
        // Without this the test would also pass if the seed had no effect and each variant came
        // out the same.
        QVERIFY(differ);
    }

    // The whole document read back: each variant's questions in its order,
    // their options lettered in its order, and its key sheet agreeing with
    // what its own pages print.
    void printsEveryVariantAndAKeyThatMatchesIt()
    {
        const Test test = PaperTest();
        const std::vector<PaperVariant> variants = MakePaperVariants(test, 3, kSeed);
        QtTemporaryFolder dir{"paper"};
        const QString pdf = WritePdf(dir, PaperPdf(test, variants, true, PaperTestPictures()));
        QVERIFY(!pdf.isEmpty());
        const QString text = PdfText(pdf);
        QStringList headings;
        for (const PaperVariant& variant : variants) {
            // Two headings for each variant: variant n has its pages at 2(n - 1) and its key at
            // the next index, so variant 3 has 4 and 5. The space at the end keeps "Вариант 1 "
            // from matching "Вариант 10 ".
            headings << QStringLiteral("Вариант %1 ").arg(variant.number)
                     << QStringLiteral("Ключ к варианту %1 ").arg(variant.number);
        }
        for (const PaperVariant& variant : variants) {
            const QString page = Between(text, headings[2 * (variant.number - 1)], headings);
            // The page's number at its foot follows the last answer.
            const QString keyPage = Between(text, headings[2 * (variant.number - 1) + 1], headings)
                                        .remove(QRegularExpression(QStringLiteral(" \\d+ ?$")));
            QVERIFY2(!page.isEmpty() && !keyPage.isEmpty(), qPrintable(text));
            QStringList openings;
            for (const AskedItem& item : variant.items)
                openings << Opening(*FindQuestion(test, item.questionId));
            int number = 0;
            // Each search begins where the last question was found, so a question printed out of
            // the variant's order gives -1 and fails the check.
            qsizetype at = 0;
            for (std::size_t i = 0; i < variant.items.size(); ++i) {
                const AskedItem& item = variant.items[i];
                const Question& question = *FindQuestion(test, item.questionId);
                const qsizetype found = page.indexOf(openings[qsizetype(i)], at);
                QVERIFY2(found >= at, qPrintable(openings[qsizetype(i)] + " in " + page));
                at = found;
                // The part ends at the next opening of any question in the variant, so letters and
                // numbers are not read from a neighbouring question.
                const QString part = Between(page.mid(found), openings[qsizetype(i)], openings);
                // A matching question's options are its prompts, which carry numbers; its letters
                // are checked through the key instead.
                for (std::size_t o = 0;
                     o < item.options.size() && question.type != QuestionType::Matching; ++o)
                    QCOMPARE(LetterOf(part, TextOf(question, item.options[o])),
                             QString::fromUtf8(kLetters[o]));
                // A description takes no number on paper, so it must be passed over before the
                // count goes up.
                if (question.type == QuestionType::Description)
                    continue;
                ++number;
                const QString key = KeyReadFromPage(question, part);
                const QString line = QStringLiteral("%1. ").arg(number);
                // From "1. А (50 %), В 2. Б, Г" number 1 gives "А (50 %), В". The last question
                // has no following number and runs to the end of the key page, which is why the
                // page number was cut off there.
                const QString printed =
                    Between(keyPage, line, {QStringLiteral(" %1. ").arg(number + 1)})
                        .mid(line.size())
                        .trimmed();
                QCOMPARE(Sorted(printed, question), key);
            }
            QVERIFY(!page.contains(QStringLiteral("Ключ")));
        }
    }

    void embedsItsFontsAndShowsThePictures()
    {
        const Test test = PaperTest();
        QtTemporaryFolder dir{"paper"};
        const QString pdf = WritePdf(
            dir, PaperPdf(test, MakePaperVariants(test, 2, kSeed), true, PaperTestPictures()));
        const QStringList fonts = PdfFonts(pdf);
        // With an empty list the loop below would check nothing and the test would pass.
        QVERIFY(!fonts.isEmpty());
        for (const QString& font : fonts) {
            QVERIFY2(font.contains(QStringLiteral("DejaVu")), qPrintable(font));
            // The columns after the encoding: emb, sub (Qt does not name its
            // subsets), uni.
            QVERIFY2(font.contains(QRegularExpression(QStringLiteral(" yes +(yes|no) +yes "))),
                     qPrintable(font));
        }
        QCOMPARE(PdfPictureSizes(pdf).size(), 2); // q-single's picture in each variant
    }

    // A name no picture of the test has is not looked for beside the
    // program, where a file of that name lies: a grey box stands for it.
    void showsNoPictureFromOutsideTheTest()
    {
        Test test = PaperTest();
        QtTemporaryFolder dir{"paper"};
        // Its size differs from both sizes expected below, so a picture taken from the folder
        // would show up as 300x200.
        QImage outside(300, 200, QImage::Format_RGB32);
        outside.fill(Qt::red);
        QVERIFY(outside.save(dir.filePath(QStringLiteral("pie.png"))));
        const QString was = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QByteArray bytes = PaperPdf(test, MakePaperVariants(test, 1, kSeed), false, {});
        // The current folder belongs to the whole process, so it is put back before any check that
        // could leave the test early.
        QDir::setCurrent(was);
        const QString pdf = WritePdf(dir, bytes);
        QCOMPARE(PdfPictureSizes(pdf), QStringList{QStringLiteral("48x36")});
        // The same paper with the pictures supplied shows the real one, so 48x36 above is the size
        // of the box and not of pie.png.
        QCOMPARE(PdfPictureSizes(WritePdf(dir, PaperPdf(test, MakePaperVariants(test, 1, kSeed),
                                                        false, PaperTestPictures()))),
                 QStringList{QStringLiteral("64x48")});
    }

    void aPupilsCopyHasNoKeySheets()
    {
        const Test copy = PupilsCopy(PaperTest());
        const std::vector<PaperVariant> variants = MakePaperVariants(copy, 2, kSeed);
        QVERIFY(VariantKey(copy, variants[0]).empty());
        QtTemporaryFolder dir{"paper"};
        const QString text = PdfText(WritePdf(dir, PaperPdf(copy, variants, true, {})));
        // This shows that the text was really read; the missing key heading below would prove
        // nothing in an empty one.
        QVERIFY(text.contains(QStringLiteral("Вариант 2")));
        QVERIFY(!text.contains(QStringLiteral("Ключ")));
    }
};

QTEST_MAIN(PaperVariantsTest)
#include "papervariants_test.moc"
