#pragma once
// The editor of the chosen question: its type, title, text with its
// formatting and pictures, answers, feedback, weight and group. Every edit
// is told as the whole question it makes (questionEdited), for the test's
// undo stack; the editor shows the question again whenever the test holds
// something else for it (an undo, a redo).
#include <QWidget>

#include "editor/answerstable.h"
#include "editor/richtextedit.h"
#include "testfile/test.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QAction;
class QTextCharFormat;
class QToolBar;

class QuestionEditor : public QWidget {
    Q_OBJECT

public:
    explicit QuestionEditor(QWidget* parent = nullptr);

    // Shows `question` of `test` unless it is what the editor shows already.
    void Show(const Test& test, const Question& question);
    void ShowNothing();
    const QString& questionId() const { return shown_.id; }

    void SetPictures(RichTextEdit::PictureSource source, RichTextEdit::PictureTaker taker);
    RichTextEdit* text() const { return text_; }
    AnswersTable* answers() const { return answers_; }
    QComboBox* type() const { return type_; }
    QComboBox* group() const { return group_; }
    // Asks for a picture file and puts it in the question's text.
    void ChoosePicture();
    // The picture file at `path` for the chosen answer, as its button asks.
    void PutAnswerPicture(const QString& path);
    // The question as the editor has it now.
    Question Composed() const;
    // What a screen reader says of the question beside its text: its place,
    // its type and the problems the checks found in it.
    void SetSummary(const QString& place, const QStringList& problems);

signals:
    void questionEdited(const Question& question, const QString& field);
    void groupChosen(const QString& questionId, const QString& groupId);
    void refused(const QString& why);

private:
    void BuildToolBar();
    void Edited(const QString& field);
    void InsertTable();
    void ShowFormat(const QTextCharFormat& format);

    Question shown_;
    bool showing_ = false;
    RichTextEdit::PictureTaker taker_;
    QComboBox* type_ = nullptr;
    QLineEdit* name_ = nullptr;
    QToolBar* tools_ = nullptr;
    QAction* bold_ = nullptr;
    QAction* italic_ = nullptr;
    QAction* underline_ = nullptr;
    QAction* sub_ = nullptr;
    QAction* super_ = nullptr;
    RichTextEdit* text_ = nullptr;
    AnswersTable* answers_ = nullptr;
    QLabel* answersLabel_ = nullptr;
    RichTextEdit* feedback_ = nullptr;
    QDoubleSpinBox* weight_ = nullptr;
    QComboBox* group_ = nullptr;
    QCheckBox* shuffle_ = nullptr;
    QCheckBox* caseSensitive_ = nullptr;
};
