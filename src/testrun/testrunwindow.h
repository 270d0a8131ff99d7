#pragma once
// The run window of a teacher's test: one question at a time with its text,
// pictures and answers, "Назад" and "Далее", the time left when the test has
// a limit. It only shows the run and collects the answers; what becomes of
// them (the journal, the save) is for whoever listens to its signals.
//
// A screen reader hears each question as it comes ("Вопрос 2 из 6: …" with
// what kind of answer it wants), finds the answers grouped under it, and is
// told the time left at a few moments (not every second), the notices and
// the result.
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "testfile/test.h"
#include "testfile/testrun.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QuestionText;
class TimeLeftLabel;

class TestRunWindow : public QWidget {
    Q_OBJECT

public:
    // Milliseconds from any fixed point, never going back.
    using Clock = std::function<qint64()>;

    struct Start {
        std::vector<AskedItem> items;
        std::vector<Response> responses; // one per item; empty ones for a new run
        int secondsUsed = 0; // of an earlier part of the run
    };

    // `start` has at least one item.
    TestRunWindow(const Test& test, Start start, const QString& pupil, Clock clock = {},
                  QWidget* parent = nullptr);
    ~TestRunWindow() override;

    const std::vector<Response>& responses() const { return responses_; }
    int secondsUsed() const;
    bool timeRanOut() const { return timeRanOut_; }

    // The result of the save, once the run has ended.
    void ShowOutcome(const QString& text);

    // One step of the countdown; the window's timer calls it, a test may too.
    void Tick();

    // The teacher's preview: the right answers of each question shown under
    // its answers, or not; OfferKeySwitch puts a check box for it on top.
    void ShowKey(bool shown);
    void OfferKeySwitch();

signals:
    // The answer to item `index` changed.
    void answerGiven(int index);
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow(const QString& pupil);
    QString QuestionHtml(const Question& question) const;
    void ShowQuestion(int index);
    void ShowKeyOf(const Question& question);
    QString SpokenQuestion() const;
    void RebuildAnswers(const Question& question);
    void DecodePicturesFrom(int index);
    void ShowPictures();
    void SetTabOrder();
    void BuildAnswers(const Question& question);
    void BuildChoices(const Question& question, bool several);
    void AddPictures(const RichText& text, QWidget* buddy, QHBoxLayout* row);
    void BuildTyped(const Question& question);
    void BuildMatching(const Question& question);
    void BuildOrdering(const Question& question);
    void TellChoice(QComboBox* box);
    void TakeResponse(Response response);
    void ShowNotice(const QString& text);
    void Notify(const QString& text);
    void TellTimeLeft(int left);
    void GoBack();
    void GoOn();
    QString UnansweredList() const;
    void Finish();
    const Question& QuestionAt(int index) const;
    QString Plain(const RichText& text) const;

    const Test& test_;
    std::vector<AskedItem> items_;
    std::vector<Response> responses_;
    Clock clock_;
    qint64 startedAt_ = 0;
    int earlierSeconds_ = 0;
    int current_ = 0;
    bool warned_ = false;
    int toldMinutes_ = -1; // the time left last told, in whole minutes
    bool confirming_ = false;
    bool over_ = false;
    bool timeRanOut_ = false;
    std::map<QString, QImage> pictures_;
    std::set<QString> asked_; // pictures decoded or being decoded

    QLabel* progress_ = nullptr;
    TimeLeftLabel* timeLeft_ = nullptr;
    QLabel* kind_ = nullptr;
    QuestionText* text_ = nullptr;
    QWidget* answers_ = nullptr;
    QLabel* notice_ = nullptr;
    QLabel* key_ = nullptr;
    bool keyShown_ = false;
    QCheckBox* keySwitch_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* close_ = nullptr;
    QTimer timer_;
};
