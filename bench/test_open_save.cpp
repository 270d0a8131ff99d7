// Opening and saving a teacher's test of 1,000 questions and 200 pictures
// through ReadTestFile and WriteTestFile, against unzip and zip doing the
// container's part of the same work on the same file. The test is made
// here: every question type, Russian HTML texts, feedback, a group that
// draws, and a picture (bench/benchpictures.h) in every fifth question.
//
// Each round opens the file (reading, inflating test.json, parsing and
// checking it, checking each picture's header) and saves the test opened
// (writing test.json and the pictures into a new container beside the old
// one, flushing it, renaming it into place and flushing the folder), both
// in this process; and runs `unzip -p FILE` into /dev/null (every member
// read and inflated) and `zip` of the same members unpacked, pictures
// stored as ours are, then `sync` of the new file and its folder. Which
// goes first alternates. The peak memory of an open or a save is what the
// process's peak resident set grew by during it, its peak reset before
// (/proc/self/clear_refs); the tools' is their whole peak resident set, as
// GNU time reports it.
//
//   test_open_save [--runs N] [--questions N]   (a picture for every fifth)
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "arguments.h"
#include "benchpictures.h"
#include "procstatus.h"
#include "stats.h"
#include "testfile/testfiles.h"
#include "timing.h"

namespace {

const char* const kWords[] = {"процессор", "алгоритм", "переменная", "файл", "таблица",
                              "монитор",   "пиксель",  "сеть",       "цикл", "байт"};

RichText Html(const QString& html) { return {TextFormat::Html, html}; }

Answer MakeAnswer(const QString& text, double percent)
{
    Answer answer;
    answer.text = {TextFormat::Plain, text};
    answer.credit = CreditFromPercent(percent);
    return answer;
}

// Question `n`, with `picture` shown in its text when not empty.
Question MakeQuestion(int n, const QString& picture)
{
    const QString word = QString::fromUtf8(kWords[n % 10]);
    Question question;
    question.name = QStringLiteral("Вопрос %1").arg(n + 1);
    question.category = QStringLiteral("Информатика/Раздел %1").arg(n / 100 + 1);
    QString text = QStringLiteral("<p>Вопрос %1. Что из перечисленного относится к понятию "
                                  "<b>«%2»</b>?</p>")
                       .arg(n + 1)
                       .arg(word);
    if (!picture.isEmpty())
        text += QStringLiteral("<p><img src=\"%1\"></p>").arg(picture);
    question.text = Html(text);
    question.feedback = Html(QStringLiteral("<p>Об этом говорилось на уроке.</p>"));
    switch (n % 10) {
    case 4:
    case 5:
        question.type = QuestionType::MultipleChoice;
        for (int k = 0; k < 4; ++k)
            question.answers.push_back(MakeAnswer(QStringLiteral("%1 — ответ %2")
                                                      .arg(QString::fromUtf8(kWords[(n + k) % 10]))
                                                      .arg(k + 1),
                                                  k < 3 ? 33.33333 : -100));
        break;
    case 6:
        question.type = QuestionType::Ordering;
        for (int k = 0; k < 4; ++k)
            question.answers.push_back(MakeAnswer(QStringLiteral("шаг %1").arg(k + 1), 0));
        break;
    case 7:
        question.type = QuestionType::ShortAnswer;
        question.answers = {MakeAnswer(word, 100), MakeAnswer(word.left(4) + '*', 50)};
        break;
    case 8:
        question.type = QuestionType::Numerical;
        question.answers = {MakeAnswer({}, 100)};
        question.answers[0].value = (n % 7 + 1) * 8;
        question.answers[0].tolerance = 0.5;
        break;
    case 9:
        question.type = QuestionType::Matching;
        for (int k = 0; k < 4; ++k) {
            question.answers.push_back(MakeAnswer(QStringLiteral("значение %1").arg(k + 1), 0));
            question.answers.back().prompt = {TextFormat::Plain,
                                              QString::fromUtf8(kWords[(n + k) % 10])};
        }
        break;
    default:
        question.type = QuestionType::SingleChoice;
        for (int k = 0; k < 4; ++k) {
            question.answers.push_back(MakeAnswer(QStringLiteral("%1 — ответ %2")
                                                      .arg(QString::fromUtf8(kWords[(n + k) % 10]))
                                                      .arg(k + 1),
                                                  k == 0 ? 100 : 0));
            question.answers.back().feedback = Html(k == 0 ? QStringLiteral("<p>Правильно.</p>")
                                                           : QStringLiteral("<p>Неверно.</p>"));
        }
    }
    return question;
}

struct Made {
    Test test;
    qint64 pictureBytes = 0;
};

Made MakeTest(int questions)
{
    Made made;
    made.test.id = NewTestId();
    made.test.title = QStringLiteral("Итоговый тест по информатике");
    made.test.settings.shuffleQuestions = true;
    made.test.settings.shuffleOptions = true;
    made.test.settings.timeLimitSeconds = 45 * 60;
    QuestionGroup group{QStringLiteral("g-last"), QStringLiteral("Последние"), 50, {}};
    for (int n = 0; n < questions; ++n) {
        QString name;
        if (n % 5 == 0) {
            BenchPicture picture = MakeBenchPicture(n / 5);
            made.pictureBytes += picture.bytes.size();
            name = picture.name;
            made.test.pictures[picture.name] = std::move(picture.bytes);
        }
        made.test.questions.push_back(MakeQuestion(n, name));
    }
    AssignMissingIds(made.test);
    for (std::size_t i = made.test.questions.size() / 10 * 9; i < made.test.questions.size(); ++i)
        group.questions.push_back(made.test.questions[i].id);
    made.test.groups = {group};
    return made;
}

long OwnRssKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Starts the process's peak resident set again from what it holds now.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

struct Measured {
    Times times;
    long peakGrowthKib = 0;

    // Times `work` here and keeps the most it made the peak resident set grow.
    template <typename Work>
    void Take(Work work)
    {
        const bool reset = ResetPeak();
        const long before = OwnRssKib();
        const double cpu = CpuMs(RUSAGE_SELF);
        const auto start = Clock::now();
        work();
        Add(times, start, cpu, CpuMs(RUSAGE_SELF));
        peakGrowthKib = reset ? std::max(peakGrowthKib, OwnPeakRssKib() - before) : -1;
    }
};

struct Tool {
    std::string peakFile; // where GNU time writes the peak resident set
    Times times;
    long peakKib = 0;
};

// Runs the commands one after the other in `folder` as one round of
// `tool`; false when one did not succeed.
bool RunTool(const std::vector<std::vector<std::string>>& commands, const QString& folder,
             Tool& tool)
{
    Times round;
    for (const std::vector<std::string>& command : commands) {
        const ChildRun run = RunUnderTime(command, tool.peakFile,
                                          QFile::encodeName(folder).toStdString(), {}, round);
        tool.peakKib = std::max(tool.peakKib, run.peakKib);
        if (!run.ok) {
            std::fprintf(stderr, "test_open_save: %s failed\n", command[0].c_str());
            return false;
        }
    }
    const auto sum = [](const std::vector<double>& values) {
        return std::accumulate(values.begin(), values.end(), 0.0);
    };
    tool.times.wallMs.push_back(sum(round.wallMs));
    tool.times.cpuMs.push_back(sum(round.cpuMs));
    return true;
}

void PrintAgainst(const char* against, const Times& ours, const Times& tool)
{
    const std::vector<double> wall = Ratios(ours.wallMs, tool.wallMs);
    std::printf("test_open_save against=%s ratio_median=%.2f ratio_min=%.2f ratio_max=%.2f "
                "cpu_ratio_median=%.2f\n",
                against, Median(wall), *std::min_element(wall.begin(), wall.end()),
                *std::max_element(wall.begin(), wall.end()),
                Median(Ratios(ours.cpuMs, tool.cpuMs)));
}

} // namespace

int main(int argc, char* argv[])
{
    const auto [runs, questions] = ParseRunsAndCount(argc, argv, "--questions", {15, 1000});
    std::setlocale(LC_NUMERIC, "C"); // the figures are read by scripts
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("итоговый тест.ztest"));
    const QString unpacked = dir.filePath(QStringLiteral("unpacked"));
    const QString zipped = dir.filePath(QStringLiteral("zipped.zip"));
    const Made made = MakeTest(questions);
    WriteTestFile(made.test, file);

    // The warm-up round, checked: what is opened is what was saved, and
    // unzip finds every member.
    if (ReadTestFile(file) != made.test) {
        std::fprintf(stderr, "test_open_save: the test read back differs\n");
        return 1;
    }
    const std::string peakFile = dir.filePath(QStringLiteral("peak.txt")).toStdString();
    Tool unzip{peakFile, {}, 0}, zip{peakFile, {}, 0};
    const std::string path = file.toStdString();
    if (!QDir().mkpath(unpacked) ||
        !RunTool({{"unzip", "-q", "-o", path, "-d", unpacked.toStdString()}}, dir.path(), unzip) ||
        QDir(unpacked + QStringLiteral("/pictures")).entryList(QDir::Files).size() !=
            qsizetype(made.test.pictures.size())) {
        std::fprintf(stderr, "test_open_save: unzip did not unpack every picture\n");
        return 1;
    }
    unzip = {peakFile, {}, 0};

    Measured open, save;
    Test opened;
    const auto ours = [&] {
        open.Take([&] { opened = ReadTestFile(file); });
        save.Take([&] { WriteTestFile(opened, file); });
    };
    const auto theirs = [&] {
        QFile::remove(zipped);
        return RunTool({{"unzip", "-p", path}}, dir.path(), unzip) &&
               RunTool({{"zip", "-q", "-X", "-r", "-n", ".jpg:.jpeg:.png:.gif",
                         zipped.toStdString(), "test.json", "pictures"},
                        {"sync", zipped.toStdString(), "."}},
                       unpacked, zip);
    };
    for (int i = 0; i < runs; ++i) {
        bool ok = true;
        if (i % 2 == 0) {
            ours();
            ok = theirs();
        } else {
            ok = theirs();
            ours();
        }
        if (!ok || opened.questions.size() != made.test.questions.size())
            return 1;
    }
    std::printf("test_open_save questions=%d pictures=%zu picture_bytes=%lld file_bytes=%lld "
                "zip_bytes=%lld runs=%d\n",
                questions, made.test.pictures.size(), static_cast<long long>(made.pictureBytes),
                static_cast<long long>(QFile(file).size()),
                static_cast<long long>(QFile(zipped).size()), runs);
    const auto peak = [](long kib) { return " peak_rss_kib=" + std::to_string(kib); };
    PrintTimes("test_open_save", "open", open.times, peak(open.peakGrowthKib).c_str());
    PrintTimes("test_open_save", "unzip", unzip.times, peak(unzip.peakKib).c_str());
    PrintAgainst("unzip", open.times, unzip.times);
    PrintTimes("test_open_save", "save", save.times, peak(save.peakGrowthKib).c_str());
    PrintTimes("test_open_save", "zip+sync", zip.times, peak(zip.peakKib).c_str());
    PrintAgainst("zip+sync", save.times, zip.times);
    return 0;
}
