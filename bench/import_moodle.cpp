// Importing a Moodle XML bank of 10,000 questions with 1,000 pictures into a
// test file with zachet-editor, against only reading the same XML with
// `xmllint --stream --noout`. The bank is made here: mostly multiple choice
// (single and multiple answers), some true/false, short answer, numerical
// and matching questions, Russian texts in HTML, each picture a small real
// JPEG or PNG of its own embedded as base64 in the question or in its first
// answer and named by @@PLUGINFILE@@ (a quarter of the names Cyrillic with a
// space, so percent-encoded in the address). The two take turns in one run,
// each a child process timed in wall and CPU time; the editor's test file is
// removed after each round. Peak memory is each child's largest resident set,
// as GNU time reports it.
//
//   import_moodle [--runs N] [--questions N]   (a picture for every tenth)
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "arguments.h"
#include "benchpictures.h"
#include "testfile/testfiles.h"
#include "stats.h"
#include "timing.h"

namespace {

const char* const kSubjects[] = {"информатике", "математике", "физике", "истории", "географии"};
const char* const kWords[] = {"процессор", "алгоритм", "переменная", "файл", "таблица",
                              "монитор",   "пиксель",  "сеть",       "цикл", "байт"};

std::string Utf8(const QString& text) { return text.toStdString(); }

std::string Text(const std::string& format, const std::string& text)
{
    return " format=\"" + format + "\"><text><![CDATA[" + text + "]]></text>";
}

// The <file> element of a picture and the <img> that shows it.
std::string FileElement(const BenchPicture& picture)
{
    return "<file name=\"" + Utf8(picture.name) + "\" path=\"/\" encoding=\"base64\">" +
           picture.bytes.toBase64().toStdString() + "</file>";
}

std::string Img(const BenchPicture& picture)
{
    return "<img src=\"@@PLUGINFILE@@/" + QUrl::toPercentEncoding(picture.name).toStdString() +
           "\" alt=\"рисунок\" width=\"160\">";
}

std::string Head(const char* type, int n, const std::string& text, const std::string& files)
{
    const std::string subject = kSubjects[n % 5];
    return "  <question type=\"" + std::string(type) + "\">\n    <name><text>Вопрос " +
           std::to_string(n) + " по " + subject + "</text></name>\n    <questiontext" +
           Text("html", "<p>Вопрос " + std::to_string(n) + ". " + text + "</p>") + files +
           "</questiontext>\n    <generalfeedback" +
           Text("html", "<p>Об этом говорилось на уроке по " + subject + ".</p>") +
           "</generalfeedback>\n    <defaultgrade>1.0000000</defaultgrade>\n"
           "    <penalty>0.3333333</penalty>\n    <hidden>0</hidden>\n    <idnumber></idnumber>\n";
}

std::string Answer(const std::string& fraction, const std::string& format, const std::string& text,
                   const std::string& files, const std::string& feedback)
{
    return "    <answer fraction=\"" + fraction + "\"" + Text(format, text) + files + "<feedback" +
           Text("html", feedback) + "</feedback></answer>\n";
}

// Question `n`; `picture` (or null) goes into its text or its first answer.
std::string Question(int n, const BenchPicture* picture)
{
    const std::string word = kWords[n % 10];
    const std::string other = kWords[(n + 3) % 10];
    const bool inAnswer = picture != nullptr && n / 10 % 2 == 1;
    const std::string shown = picture != nullptr && !inAnswer ? Img(*picture) : "";
    const std::string files = picture != nullptr && !inAnswer ? FileElement(*picture) : "";
    switch (n % 10) {
    case 6: // true or false
        return Head("truefalse", n, "Верно ли, что <b>" + word + "</b> — устройство ввода?", "") +
               Answer(n % 20 == 6 ? "100" : "0", "moodle_auto_format", "true", "",
                      "<p>Подумайте ещё.</p>") +
               Answer(n % 20 == 6 ? "0" : "100", "moodle_auto_format", "false", "",
                      "<p>Верно.</p>") +
               "  </question>\n";
    case 7: // a word typed in
        return Head("shortanswer", n, "Как называется <i>" + word + "</i> по-английски?", "") +
               "    <usecase>0</usecase>\n" +
               Answer("100", "moodle_auto_format", word, "", "<p>Верно.</p>") +
               Answer("50", "moodle_auto_format", other, "", "<p>Почти.</p>") + "  </question>\n";
    case 8: // a number within a tolerance
        return Head("numerical", n, "Сколько бит в " + std::to_string(n % 7 + 1) + " байтах?", "") +
               "    <answer fraction=\"100\" format=\"moodle_auto_format\"><text>" +
               std::to_string((n % 7 + 1) * 8) +
               "</text><feedback format=\"html\"><text>Верно.</text></feedback>"
               "<tolerance>0.5</tolerance></answer>\n"
               "    <units></units>\n  </question>\n";
    case 9: { // matching, four pairs
        std::string pairs;
        for (int k = 0; k < 4; ++k)
            pairs += "    <subquestion" +
                     Text("html", "<p>" + std::string(kWords[(n + k) % 10]) + "</p>") +
                     "<answer><text>значение " + std::to_string(k + 1) + "</text></answer>" +
                     "</subquestion>\n";
        return Head("matching", n, "Сопоставьте понятия и их значения.", "") +
               "    <shuffleanswers>true</shuffleanswers>\n" + pairs +
               "    <correctfeedback format=\"html\"><text></text></correctfeedback>\n"
               "  </question>\n";
    }
    default: { // choice: one answer (0 to 3), or several with partial credit (4 and 5)
        const bool single = n % 10 < 4;
        std::string answers;
        for (int k = 0; k < 4; ++k) {
            const std::string fraction =
                single ? (k == 0 ? "100" : "0") : (k < 3 ? "33.33333" : "-100");
            const bool pictured = k == 0 && inAnswer;
            answers += Answer(fraction, "html",
                              "<p>" + std::string(kWords[(n + k) % 10]) + " — ответ " +
                                  std::to_string(k + 1) + (pictured ? Img(*picture) : "") + "</p>",
                              pictured ? FileElement(*picture) : "",
                              k == 0 ? "<p>Правильно.</p>" : "<p>Неверно.</p>");
        }
        return Head("multichoice", n,
                    "Что из перечисленного относится к понятию «" + word + "»?" + shown, files) +
               "    <single>" + (single ? "true" : "false") +
               "</single>\n    <shuffleanswers>true</shuffleanswers>\n"
               "    <answernumbering>abc</answernumbering>\n"
               "    <correctfeedback format=\"html\"><text></text></correctfeedback>\n"
               "    <partiallycorrectfeedback format=\"html\"><text></text>"
               "</partiallycorrectfeedback>\n"
               "    <incorrectfeedback format=\"html\"><text></text></incorrectfeedback>\n" +
               answers + "  </question>\n";
    }
    }
}

struct Bank {
    std::string xml;
    int pictures = 0;
    qint64 pictureBytes = 0;
};

// The bank, a category every 500 questions; a picture on every tenth
// question, which is a choice question.
Bank MakeBank(int questions)
{
    Bank bank;
    bank.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    std::set<QByteArray> digests;
    for (int n = 0; n < questions; ++n) {
        if (n % 500 == 0)
            bank.xml += "  <question type=\"category\"><category><text>$course$/Зачёт/Раздел " +
                        std::to_string(n / 500 + 1) + "</text></category></question>\n";
        if (n % 10 == 0) {
            const BenchPicture picture = MakeBenchPicture(bank.pictures++);
            bank.pictureBytes += picture.bytes.size();
            digests.insert(QCryptographicHash::hash(picture.bytes, QCryptographicHash::Sha1));
            bank.xml += Question(n, &picture);
        } else {
            bank.xml += Question(n, nullptr);
        }
    }
    bank.xml += "</quiz>\n";
    if (int(digests.size()) != bank.pictures) {
        std::fprintf(stderr, "import_moodle: %d of the pictures are alike\n",
                     bank.pictures - int(digests.size()));
        std::exit(1);
    }
    return bank;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Round {
    QString source, output, errors, peak;
    Times editor, xmllint;
    long editorPeak = 0, xmllintPeak = 0;
    qint64 outputBytes = 0;

    bool Import()
    {
        const ChildRun child =
            RunUnderTime({ZACHET_EDITOR_PROGRAM, "--import", source.toStdString(), "--from",
                          "moodle", "--output", output.toStdString()},
                         peak.toStdString(), {}, errors.toStdString(), editor);
        editorPeak = std::max(editorPeak, child.peakKib);
        outputBytes = QFile(output).size();
        const bool written = QFile::remove(output);
        if (!child.ok || !written)
            std::fprintf(stderr, "import_moodle: zachet-editor failed: %s\n",
                         ReadAll(errors).constData());
        return child.ok && written;
    }

    bool Read()
    {
        const ChildRun child =
            RunUnderTime({"xmllint", "--stream", "--noout", source.toStdString()},
                         peak.toStdString(), {}, errors.toStdString(), xmllint);
        xmllintPeak = std::max(xmllintPeak, child.peakKib);
        if (!child.ok)
            std::fprintf(stderr, "import_moodle: xmllint failed: %s\n",
                         ReadAll(errors).constData());
        return child.ok;
    }
};

// The first import, checked whole: one line on standard error (nothing
// skipped or lost) and every question and picture in the test file.
bool CheckImport(Round& round, int questions, int pictures)
{
    Times ignored;
    const ChildRun child =
        RunUnderTime({ZACHET_EDITOR_PROGRAM, "--import", round.source.toStdString(), "--from",
                      "moodle", "--output", round.output.toStdString()},
                     round.peak.toStdString(), {}, round.errors.toStdString(), ignored);
    const QByteArray said = ReadAll(round.errors);
    if (!child.ok || said.count('\n') != 1) {
        std::fprintf(stderr, "import_moodle: the import said more than its count:\n%s",
                     said.left(4000).constData());
        return false;
    }
    const Test test = ReadTestFile(round.output);
    QFile::remove(round.output);
    if (int(test.questions.size()) != questions || int(test.pictures.size()) != pictures) {
        std::fprintf(stderr, "import_moodle: %zu questions and %zu pictures in the test file\n",
                     test.questions.size(), test.pictures.size());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const auto [runs, questions] = ParseRunsAndCount(argc, argv, "--questions", {5, 10000});
    const char* locale = std::getenv("LC_ALL");
    if (locale == nullptr || *locale == '\0')
        locale = std::getenv("LANG");
    std::setlocale(LC_NUMERIC, "C"); // the figures are read by scripts
    QTemporaryDir dir;
    Round round;
    round.source = dir.filePath(QStringLiteral("банк вопросов.xml"));
    round.output = dir.filePath(QStringLiteral("тест.ztest"));
    round.errors = dir.filePath(QStringLiteral("stderr.txt"));
    round.peak = dir.filePath(QStringLiteral("peak.txt"));
    const Bank bank = MakeBank(questions);
    {
        QFile file(round.source);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bank.xml.data(), qint64(bank.xml.size())) != qint64(bank.xml.size())) {
            std::fprintf(stderr, "import_moodle: the bank could not be written\n");
            return 1;
        }
    }
    if (!CheckImport(round, questions, bank.pictures) || !round.Read()) {
        std::fprintf(stderr, "import_moodle: the warm-up round failed\n");
        return 1;
    }
    round.xmllint = {};
    round.xmllintPeak = 0;
    for (int i = 0; i < runs; ++i) {
        // Which one goes first alternates.
        const bool ok = i % 2 ? round.Read() && round.Import() : round.Import() && round.Read();
        if (!ok) {
            std::fprintf(stderr, "import_moodle: round %d failed\n", i);
            return 1;
        }
    }
    std::printf(
        "import_moodle questions=%d pictures=%d bytes=%zu picture_bytes=%lld "
        "output_bytes=%lld runs=%d locale=%s\n",
        questions, bank.pictures, bank.xml.size(), static_cast<long long>(bank.pictureBytes),
        static_cast<long long>(round.outputBytes), runs, locale != nullptr ? locale : "unset");
    const std::string editorPeak = " peak_rss_kib=" + std::to_string(round.editorPeak);
    const std::string xmllintPeak = " peak_rss_kib=" + std::to_string(round.xmllintPeak);
    PrintTimes("import_moodle", "zachet-editor", round.editor, editorPeak.c_str());
    PrintTimes("import_moodle", "xmllint", round.xmllint, xmllintPeak.c_str());
    const std::vector<double> wall = Ratios(round.editor.wallMs, round.xmllint.wallMs);
    std::printf("import_moodle against=xmllint ratio_median=%.1f ratio_min=%.1f ratio_max=%.1f "
                "cpu_ratio_median=%.1f\n",
                Median(wall), *std::min_element(wall.begin(), wall.end()),
                *std::max_element(wall.begin(), wall.end()),
                Median(Ratios(round.editor.cpuMs, round.xmllint.cpuMs)));
    return 0;
}
