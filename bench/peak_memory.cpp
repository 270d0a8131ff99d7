// Peak memory (VmHWM) of the quiz after all nine tests have been taken
// through its buttons, against a plain Qt program showing the same three
// windows in turn (loaded from the same layouts; without the pictures), and a
// bare Qt window of the welcome window's size, all under Qt's offscreen
// platform. Run once per mode, each in a fresh process, since the peak is
// counted per process:
//   peak_memory quiz    peak_memory plain    peak_memory bare
#include <QWidget>
#include <cstdio>
#include <exception>
#include <string_view>

#include "Unit3.h"
#include "barewindow.h"
#include "core/bank/questionbank.h"
#include "plainforms.h"
#include "procstatus.h"
#include "quizdriver.h"
#include "workdir.h"

namespace {
// Every image shown gets painted; none painted means the figure misses the
// decoded pictures.
void TakeAllTests(PaintCounter& imagePaints)
{
    QuizSession quiz;
    for (QWidget* image : Form3->findChildren<TImage*>())
        imagePaints.Watch(image);
    for (int code = 11; code <= 33; ++code) {
        if (!IsTestCode(code))
            continue;
        quiz.ChooseTest(code);
        quiz.StartRun();
        quiz.FinishRun();
        quiz.LeaveRun();
    }
}

int MeasureQuiz(int& argc, char* argv[])
{
    const auto qt = StartOffscreenQt(argc, argv);
    const PictureWorkingDirectory workdir(ZACHET_PICTURES_DIR);
    workdir.ReportStandIns("peak_memory");
    PaintCounter imagePaints;
    TakeAllTests(imagePaints);
    if (imagePaints.count() == 0) {
        std::fprintf(stderr, "peak_memory: no picture was painted\n");
        return 1;
    }
    std::printf("peak_memory program=quiz tests=9 image_paints=%d vmhwm_kib=%ld\n",
                imagePaints.count(), OwnPeakRssKib());
    return 0;
}

int MeasurePlain(int& argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const PlainForms forms = LoadPlainForms(QStringLiteral(ZACHET_LAYOUTS_DIR));
    PaintCounter paints;
    for (QWidget* window : {forms.welcome.get(), forms.selection.get(), forms.run.get()}) {
        paints.Watch(window);
        window->show();
        Settle();
    }
    if (paints.count() < 3) {
        std::fprintf(stderr, "peak_memory: the plain windows were not painted\n");
        return 1;
    }
    std::printf("peak_memory program=plain_forms vmhwm_kib=%ld\n", OwnPeakRssKib());
    return 0;
}

int MeasureBare(int& argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QWidget window;
    ShapeLikeWelcomeWindow(window);
    PaintCounter paints;
    paints.Watch(&window);
    window.show();
    Settle();
    if (paints.count() == 0) {
        std::fprintf(stderr, "peak_memory: the bare window was not painted\n");
        return 1;
    }
    std::printf("peak_memory program=bare_window vmhwm_kib=%ld\n", OwnPeakRssKib());
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    const std::string_view mode = argc == 2 ? argv[1] : "";
    try {
        if (mode == "quiz")
            return MeasureQuiz(argc, argv);
        if (mode == "plain")
            return MeasurePlain(argc, argv);
        if (mode == "bare")
            return MeasureBare(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "peak_memory: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: peak_memory quiz|plain|bare\n");
    return 2;
}
