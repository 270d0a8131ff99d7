#pragma once
// The answers of one question in a table whose columns fit its type: an
// option with its credit and feedback for a choice, an accepted form for a
// typed word, a number with its tolerance, a prompt with its match (or a
// distractor, with no prompt), or the items of an ordering in their right
// order. Rows are added, removed and moved with the buttons beside it or
// the keyboard; a choice, a match or an item may show a picture of the test.
#include <QImage>
#include <QWidget>

#include <functional>

#include "testfile/test.h"

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class AnswersTable : public QWidget {
    Q_OBJECT

public:
    explicit AnswersTable(QWidget* parent = nullptr);

    // Shows the answers of `question` without telling it as an edit.
    void Show(const Question& question);
    // The answers as the table has them now; a cell left as it was keeps
    // its answer's text as it was (HTML and pictures too).
    std::vector<Answer> Answers() const;
    QTableWidget* table() const { return table_; }

    // The picture of the test with this name, shown beside an answer that has it.
    std::function<QImage(const QString&)> pictures;

    // Gives the chosen answer (its prompt, where the prompt's cell is chosen)
    // the picture `name`, kept in the test, in place of any it had.
    void PutPicture(const QString& name);
    // Whether PutPicture has an answer to give one to.
    bool TakesPicture() const;

signals:
    void edited();
    // The teacher asks for a picture for the chosen answer.
    void pictureWanted();

private:
    enum class Column { Text, Prompt, Value, Tolerance, Worth, Feedback };
    std::vector<Column> ColumnsOf(QuestionType type) const;
    void AddRow(const Answer& answer);
    void AddAnswer();
    void RemoveAnswer();
    void MoveAnswer(int step);
    void ShowThumbnail(QTableWidgetItem& item, const QStringList& names) const;
    QString CellText(const Answer& answer, Column column) const;
    void Take(Answer& answer, Column column, const QString& text) const;

    QTableWidget* table_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* picture_ = nullptr;
    Question shown_;
    std::vector<Column> columns_;
    bool showing_ = false;
};

// The column headers of a type's table, in Russian.
QStringList AnswerColumnTitles(QuestionType type);
