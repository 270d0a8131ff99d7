// The test editor's window opening and saving a test of 1,000 questions and
// 200 pictures. Saving runs off the window's thread: a timer on the window
// thread records the longest time it was kept busy at once while a save
// goes on, against the yardstick of the same save made on the window's
// thread (WriteTestFile called directly, which is how long the window would
// stop if it saved itself). Opening is timed against reading the same file
// with ReadTestFile alone. Rounds interleave the two; peak memory is the
// process's after the first round and at the end.
//
//   editor_save [--runs N] [--questions N]
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "arguments.h"
#include "editor/editorwindow.h"
#include "procstatus.h"
#include "stats.h"
#include "testfile/testfiles.h"
#include "timing.h"

namespace {

constexpr int kPictures = 200;

// A photograph-like JPEG: noise over a gradient, so it does not compress
// to nothing.
QByteArray Photo(int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) + 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + seed) % 256, (y * 2) % 256, int(random.bounded(256)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

Test BigTest(int questions)
{
    Test test;
    test.id = NewTestId();
    test.title = QStringLiteral("Большой тест");
    for (int p = 0; p < kPictures; ++p)
        test.pictures[QStringLiteral("photo-%1.jpg").arg(p)] = Photo(p);
    for (int i = 0; i < questions; ++i) {
        Question question;
        question.id = NewItemId();
        question.type = QuestionType(i % 6);
        QString text = QStringLiteral("<p>Вопрос %1: <b>сколько</b> будет %1 + %1? Подумайте "
                                      "внимательно, прежде чем отвечать.</p>")
                           .arg(i);
        if (i % (questions / kPictures) == 0 && i / (questions / kPictures) < kPictures)
            text += QStringLiteral("<p><img src=\"photo-%1.jpg\"></p>")
                        .arg(i / (questions / kPictures));
        question.text = {TextFormat::Html, text};
        for (int a = 0; a < 4; ++a) {
            Answer answer;
            answer.id = NewItemId();
            answer.text = {TextFormat::Plain, QStringLiteral("вариант %1").arg(a + 1)};
            answer.credit = a == 0 ? kFullCredit : 0;
            if (question.type == QuestionType::Numerical)
                answer.value = 2 * i + a;
            if (question.type == QuestionType::Matching)
                answer.prompt = {TextFormat::Plain, QStringLiteral("пара %1").arg(a + 1)};
            question.answers.push_back(answer);
        }
        if (question.type == QuestionType::ShortAnswer || question.type == QuestionType::Numerical)
            question.answers.resize(1);
        test.questions.push_back(question);
    }
    return test;
}

// The longest time the window thread went without running a 5 ms timer.
class BusyWatch {
public:
    BusyWatch()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    qint64 stop()
    {
        timer_.stop();
        return std::max(longest_, clock_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

void Print(const char* what, const Times& times, const char* extra = "")
{
    std::printf(
        "editor_save %s median_ms=%.1f min_ms=%.1f max_ms=%.1f median_cpu_ms=%.1f%s\n", what,
        Median(times.wallMs), *std::min_element(times.wallMs.begin(), times.wallMs.end()),
        *std::max_element(times.wallMs.begin(), times.wallMs.end()), Median(times.cpuMs), extra);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const RunsAndCount options = ParseRunsAndCount(argc, argv, "--questions", {15, 1000});
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("big.ztest"));
    WriteTestFile(BigTest(options.count), path);
    std::printf("editor_save questions=%d pictures=%d bytes=%lld runs=%d\n", options.count,
                kPictures, static_cast<long long>(QFileInfo(path).size()), options.runs);

    Times opened, read, saved, direct;
    std::vector<double> busy;
    long firstPeakKib = 0;
    BusyWatch watch;
    for (int run = 0; run < options.runs; ++run) {
        double cpu = CpuMs(RUSAGE_SELF);
        auto start = Clock::now();
        const Test test = ReadTestFile(path);
        Add(read, start, cpu, CpuMs(RUSAGE_SELF));

        EditorWindow window(QString(), work.filePath(QStringLiteral("autosave")));
        window.show();
        cpu = CpuMs(RUSAGE_SELF);
        start = Clock::now();
        if (!window.Open(path))
            return 1;
        QApplication::processEvents();
        Add(opened, start, cpu, CpuMs(RUSAGE_SELF));

        cpu = CpuMs(RUSAGE_SELF);
        start = Clock::now();
        WriteTestFile(test, work.filePath(QStringLiteral("direct.ztest")));
        Add(direct, start, cpu, CpuMs(RUSAGE_SELF));

        QEventLoop loop;
        QObject::connect(&window, &EditorWindow::saved, &loop,
                         [&loop](const QString& failure) { loop.exit(failure.isEmpty() ? 0 : 1); });
        QTimer::singleShot(120'000, &loop, [&loop] { loop.exit(1); });
        watch.start();
        cpu = CpuMs(RUSAGE_SELF);
        start = Clock::now();
        window.SaveTo(work.filePath(QStringLiteral("window.ztest")));
        if (loop.exec() != 0)
            return 1;
        Add(saved, start, cpu, CpuMs(RUSAGE_SELF));
        busy.push_back(double(watch.stop()));
        if (run == 0)
            firstPeakKib = OwnPeakRssKib();
    }
    char extra[160];
    Print("read", read);
    Print("open program=zachet-editor", opened);
    std::printf("editor_save open against=ReadTestFile ratio_median=%.1f\n",
                Median(Ratios(opened.wallMs, read.wallMs)));
    Print("save on_window_thread", direct);
    // The first round's peak is one window's; later rounds add what the
    // allocator keeps of the rounds before (each worker thread's arena).
    std::snprintf(
        extra, sizeof extra,
        " longest_busy_ms=%.0f median_busy_ms=%.0f first_peak_rss_kib=%ld peak_rss_kib=%ld",
        *std::max_element(busy.begin(), busy.end()), Median(busy), firstPeakKib, OwnPeakRssKib());
    Print("save program=zachet-editor", saved, extra);
    return 0;
}
