#pragma once
// The test run window, its run counters and the result log writer.
#include <cstdint>

#include "base/workingfolder.h"
#include "vcl/form.h"
#include "core/records.h"
#include "core/runrecord/questionsseen.h"
#include "core/runrecord/runjournal.h"
#include "vcl/accessibility.h"
#include "vcl/timer.h"
#include "ui_Unit3.h"

extern std::int32_t qnum;
extern std::int32_t seconds;
extern std::int32_t rightcount;
extern std::int32_t wrongcount;
extern std::int32_t reply;
extern std::int32_t percent;

class TForm3 : public TForm, public Ui::TForm3 {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    TTimer* Timer1;

    void FormShow();
    void Button1Click(); // "следующий вопрос"
    void Button2Click(); // "начали"
    void Button3Click(); // "сохранить результат"
    void Button4Click(); // "выбрать новый тест"
    void Timer1Timer();

private:
    void PresentQuestion(int k);
    void PresentPictureAnswers(const vopros& q);
    void PresentTextAnswers(const vopros& q);
    void ShapeAnswerButtons(const vopros& q, int width);
    void NumberAnswerButtons();
    void ClearAnswerDescriptions();
    void SetAnswerImagesVisible(bool visible);
    void FinishRun();
    int TickedAnswer() const;
    std::string RunRecordOfSave(const std::string& entry, const std::string& deliveryName);
    void RememberShown(int k);

    // What happens in the runs, for the record saved beside each result.
    RunJournal journal_;
    // The questions this account has been shown, in this program and
    // (through its file in the working folder) in earlier starts of it.
    QuestionsSeen seen_;
    // The answer buttons under the question, for a screen reader.
    TAccessibleGroup* answers_ = nullptr;
};

extern TForm3* Form3;
