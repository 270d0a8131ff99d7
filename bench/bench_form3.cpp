// Presenting a question in the test run window, and loading one picture
// header, under Qt's offscreen platform in a working directory holding the
// quiz's pictures.
//
// BM_PresentPictureQuestion: test 11 is chosen through the selection window;
// each iteration presses "начали" (question 1, text answers) with the clock
// stopped, then times "следующий вопрос", which presents question 2 with its
// three answer pictures, and a synchronous repaint of the window, whose first
// paint of each picture hands its decoding to the helper thread: the figure
// is the window thread's share.
// BM_LoadPictureHeader: LoadPictureFile("1121.jpg").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

#include "Unit3.h"
#include "core/picture/jpegpicture.h"
#include "reading/picturefile.h"
#include "quizdriver.h"
#include "workdir.h"

namespace {
QuizSession* session = nullptr;

void BM_PresentPictureQuestion(benchmark::State& state)
{
    PaintCounter answerPaints;
    for (TImage* image : {Form3->Image1, Form3->Image2, Form3->Image3})
        answerPaints.Watch(image);
    try {
        for (auto _ : state) {
            state.PauseTiming();
            session->StartRun();
            state.ResumeTiming();
            session->AnswerWithoutSettling();
            Form3->repaint();
        }
        Settle();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    // A repaint that never reached the pictures would time nothing worth having.
    if (answerPaints.count() < 3 * state.iterations())
        state.SkipWithError("the answer pictures were not painted");
}
BENCHMARK(BM_PresentPictureQuestion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadPictureHeader(benchmark::State& state)
{
    try {
        for (auto _ : state)
            benchmark::DoNotOptimize(LoadPictureFile("1121.jpg"));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_LoadPictureHeader)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        const auto qt = StartOffscreenQt(argc, argv);
        const PictureWorkingDirectory workdir(ZACHET_PICTURES_DIR);
        workdir.ReportStandIns("bench_form3");
        QuizSession quiz;
        quiz.ChooseTest(11);
        session = &quiz;
        benchmark::RunSpecifiedBenchmarks();
        session = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_form3: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
