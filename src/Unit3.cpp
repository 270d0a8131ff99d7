#include "Unit3.h"

#include <QDateTime>

#include <tuple>

#include "Unit2.h"
#include "vcl/application.h"
#include "core/bank/picturedescriptions.h"
#include "core/bank/scoring.h"
#include "core/bank/spokenquestion.h"
#include "saving/classfolder.h"
#include "core/resultlog/logentry.h"
#include "reading/questionsseenfile.h"

std::int32_t qnum = 0;
std::int32_t seconds = 0;
std::int32_t rightcount = 0;
std::int32_t wrongcount = 0;
std::int32_t reply = 0;
std::int32_t percent = 0;

TForm3* Form3 = nullptr;

namespace {
QString Decimal(std::int32_t value) { return QString::number(value); }
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Loads a picture of the bank and tells a screen reader what it shows.
void LoadPicture(TImage* image, const std::string& fileName)
{
    image->LoadFromFile(Utf8(fileName));
    image->setAccessibleDescription(Utf8(std::string(PictureDescription(fileName))));
}
} // namespace

TForm3::TForm3(QWidget* parent) : TForm(parent), Timer1(new TTimer(this))
{
    setupUi(this);
    ApplyLayout();
    answers_ = new TAccessibleGroup(this, {RadioButton1, RadioButton2, RadioButton3});
    Timer1->SetInterval(1000);
    Timer1->OnTimer = [this] { Timer1Timer(); };
    OnShow = [this] { FormShow(); };
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    Button4->OnClick = [this] { Button4Click(); };
    seen_ = ReadQuestionsSeen(QString::fromLatin1(kQuestionsSeenFile));
}

void TForm3::FormShow()
{
    journal_.TestChosen();
    qnum = 1;
    Label6->setText(Decimal(seconds));
    Label1->setText(QString());
    answers_->SetName(QString());
    SetAnswerImagesVisible(false);
    NumberAnswerButtons();
    ClearAnswerDescriptions();
    Label3->setText(Utf8(person.name));
    Label4->setText(Decimal(person.age));
    Label5->setText(DateToStr(person.date, Application->Settings()));
    Button3->hide();
    Button1->hide();
    Label12->hide();
}

void TForm3::PresentQuestion(int k)
{
    const vopros& q = activetest.questions[k];
    if (q.haspicture == 1) {
        Image5->show();
        LoadPicture(Image5, q.picture);
    } else {
        Image5->hide();
    }
    Label1->setText(Utf8(q.text));
    RememberShown(k);
    answers_->SetName(Utf8(SpokenQuestion(k, activetest.count, q)));
    Announce(this, answers_->Name());
    if (q.picanswers != 0)
        PresentPictureAnswers(q);
    else
        PresentTextAnswers(q);
}

// Kept at once, so that a program closed or killed now still remembers it
// at its next start.
void TForm3::RememberShown(int k)
{
    const vopros& q = activetest.questions[k];
    if (q.text.empty())
        return; // a slot cleared by a choice refused meanwhile holds no question
    seen_.Shown(activetest.code, k, TextHash(q.text), QDateTime::currentSecsSinceEpoch());
    KeepQuestionsSeen(QString::fromLatin1(kQuestionsSeenFile), seen_);
}

void TForm3::PresentPictureAnswers(const vopros& q)
{
    ShapeAnswerButtons(q, 33);
    NumberAnswerButtons();
    SetAnswerImagesVisible(true);
    ClearAnswerDescriptions();
    // A screen reader tells each picture with the number of the button in
    // its row.
    const std::tuple<TImage*, TRadioButton*, const std::string*> answers[] = {
        {Image1, RadioButton1, &q.answer1},
        {Image2, RadioButton2, &q.answer2},
        {Image3, RadioButton3, &q.answer3}};
    for (const auto& [image, button, answer] : answers) {
        if (answer->empty()) {
            image->hide();
            continue;
        }
        LoadPicture(image, *answer);
        button->setAccessibleDescription(image->accessibleDescription());
    }
}

void TForm3::PresentTextAnswers(const vopros& q)
{
    ShapeAnswerButtons(q, 465);
    SetAnswerImagesVisible(false);
    ClearAnswerDescriptions();
    RadioButton1->setText(Utf8(q.answer1));
    RadioButton2->setText(Utf8(q.answer2));
    RadioButton3->setText(Utf8(q.answer3));
}

// The third button only for a question with a third answer; the width
// leaves room for the answer's text, or only for its number.
void TForm3::ShapeAnswerButtons(const vopros& q, int width)
{
    RadioButton3->setVisible(!q.answer3.empty());
    for (TRadioButton* button : {RadioButton1, RadioButton2, RadioButton3})
        button->resize(width, button->height());
}

void TForm3::NumberAnswerButtons()
{
    RadioButton1->setText(QStringLiteral("1."));
    RadioButton2->setText(QStringLiteral("2."));
    RadioButton3->setText(QStringLiteral("3."));
}

void TForm3::ClearAnswerDescriptions()
{
    for (TRadioButton* button : {RadioButton1, RadioButton2, RadioButton3})
        button->setAccessibleDescription(QString());
}

void TForm3::SetAnswerImagesVisible(bool visible)
{
    for (TImage* image : {Image1, Image2, Image3})
        image->setVisible(visible);
}

void TForm3::Button2Click()
{
    journal_.RunStarted(seconds, seen_.Of(activetest.code));
    qnum = 1;
    Button1->show();
    Timer1->SetEnabled(true);
    rightcount = 0;
    wrongcount = 0;
    Label12->hide();
    Label2->setText(QStringLiteral("вопрос ") + Decimal(qnum));
    PresentQuestion(qnum);
    Label7->setText(Decimal(rightcount));
    Label8->setText(Decimal(wrongcount));
}

void TForm3::Button1Click()
{
    // A hidden radio button that is still ticked counts; with none ticked the
    // last answer stands.
    const int ticked = TickedAnswer();
    if (ticked != 0)
        reply = ticked;
    const bool scored = reply == activetest.questions[qnum].right;
    if (scored)
        ++rightcount;
    else
        ++wrongcount;
    journal_.Answered(activetest, qnum, ticked, scored, seconds);
    Label7->setText(Decimal(rightcount));
    Label8->setText(Decimal(wrongcount));
    ++qnum;
    if (qnum > activetest.count) {
        FinishRun();
        return;
    }
    Label2->setText(QStringLiteral("вопрос ") + Decimal(qnum));
    PresentQuestion(qnum);
}

// The number of the ticked answer button, shown or hidden; 0 for none.
int TForm3::TickedAnswer() const
{
    if (RadioButton1->isChecked())
        return 1;
    if (RadioButton2->isChecked())
        return 2;
    return RadioButton3->isChecked() ? 3 : 0;
}

void TForm3::FinishRun()
{
    journal_.RunFinished(activetest);
    Label2->setText(QStringLiteral("Все!!!"));
    Timer1->SetEnabled(false);
    if (IsFinalLevel(activetest.code))
        Button3->show();
    percent = ScorePercent(rightcount, activetest.count);
    Label12->show();
    Label12->setText(QStringLiteral("Ваш результат ") + Decimal(percent) + QStringLiteral("%"));
    Button1->hide();
}

void TForm3::Button3Click()
{
    const std::string entry =
        ComposeLogEntry(DateToStr(person.date, Application->Settings()).toStdString(), person.name,
                        person.age, seconds, percent);
    // With a class folder the entry goes there too, in step with the log:
    // only a result saved here is delivered, and every one that is.
    // Its run record goes beside it, once the entry is saved.
    SaveResult(kResultLogFile, entry, activetest.code, [&](const std::string& deliveryName) {
        return RunRecordOfSave(entry, deliveryName);
    });
    // A save shows nothing on screen; a screen reader tells that it went
    // through (a failed one is read from its error report).
    Announce(this, QStringLiteral("Результат сохранён в файл ") + Utf8(kResultLogFile));
}

std::string TForm3::RunRecordOfSave(const std::string& entry, const std::string& deliveryName)
{
    const auto record = journal_.RecordOfSave(entry, deliveryName, QStringLiteral(ZACHET_VERSION));
    return record ? ComposeRunRecord(*record) : std::string();
}

void TForm3::Button4Click()
{
    Timer1->SetEnabled(false);
    seconds = 0;
    Close();
}

void TForm3::Timer1Timer()
{
    Label6->setText(Decimal(seconds));
    ++seconds;
}
