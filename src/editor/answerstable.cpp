/*
 * Fills a table with one question's answers and turns the rows back into answers. Show keeps a
 * copy of the question in shown_ and picks the columns by its type. Answers then walks the rows,
 * finds each stored answer by a hidden id and overwrites just what was changed, so formatting and
 * fields without a column survive. Hidden item data carries that id, the text first shown and a
 * picture chosen since. While code fills or moves cells, showing_ mutes the table's change signal,
 * so one action is told as one edit.
 */
#include "editor/answerstable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editor/richtextedit.h"
#include "editor/testdocument.h"
#include "testfile/safehtml.h"

namespace {

// Kept on the first column's item alone, whatever that column holds; Answers looks for it there.
constexpr int kIdRole = Qt::UserRole;
// The cell's text as shown, to tell an edited cell from one left alone.
constexpr int kShownRole = Qt::UserRole + 1;
// The name of a picture given to the cell's answer since it was shown.
constexpr int kPictureRole = Qt::UserRole + 2;

// Whether a type's answers are shown to the pupil as texts, which a picture
// may stand beside: not a typed word's accepted forms or a number.
bool ShowsPictures(QuestionType type)
{
    return type != QuestionType::ShortAnswer && type != QuestionType::Numerical;
}

// Accepts a comma or a point and drops spaces: "1 234,5" becomes "1234.5" and gives 1234.5. Empty
// or unreadable text gives nullopt, on which Take leaves the old number alone.
std::optional<double> NumberFrom(QString text)
{
    text.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as "0,3", not
// "0,30000000000000004". An untouched cell loses nothing by the rounding, since Answers keeps the
// stored double.
QString NumberText(double value)
{
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// The titles must match ColumnsOf in order and number for the same type, because Show takes the
// column count from there and the headers from here.
QStringList AnswerColumnTitles(QuestionType type)
{
    switch (type) {
    case QuestionType::SingleChoice:
    case QuestionType::MultipleChoice:
        return {QStringLiteral("Вариант ответа"), QStringLiteral("Оценка, %"),
                QStringLiteral("Отзыв")};
    case QuestionType::ShortAnswer:
        return {QStringLiteral("Допустимый ответ"), QStringLiteral("Оценка, %"),
                QStringLiteral("Отзыв")};
    case QuestionType::Numerical:
        return {QStringLiteral("Число"), QStringLiteral("Погрешность ±"),
                QStringLiteral("Оценка, %"), QStringLiteral("Отзыв")};
    case QuestionType::Matching:
        return {QStringLiteral("Левая часть (пусто — лишний вариант)"),
                QStringLiteral("Правая часть")};
    case QuestionType::Ordering: return {QStringLiteral("Пункт (в верном порядке)")};
    case QuestionType::Description: return {};
    }
    return {};
}

// Fixes what each column index means: AddRow, PutPicture and Answers all go through columns_,
// which Show fills from here. For Matching, column 0 is Prompt and column 1 is Text. A type with
// no columns makes Show hide the whole widget.
std::vector<AnswersTable::Column> AnswersTable::ColumnsOf(QuestionType type) const
{
    switch (type) {
    case QuestionType::SingleChoice:
    case QuestionType::MultipleChoice:
    case QuestionType::ShortAnswer: return {Column::Text, Column::Worth, Column::Feedback};
    case QuestionType::Numerical:
        return {Column::Value, Column::Tolerance, Column::Worth, Column::Feedback};
    case QuestionType::Matching: return {Column::Prompt, Column::Text};
    case QuestionType::Ordering: return {Column::Text};
    case QuestionType::Description: return {};
    }
    return {};
}

AnswersTable::AnswersTable(QWidget* parent) : QWidget(parent)
{
    table_ = new QTableWidget(this);
    table_->setAccessibleName(QStringLiteral("Ответы"));
    // Tab then leaves the table for the buttons instead of going from cell to cell.
    table_->setTabKeyNavigation(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    add_ = new QPushButton(QStringLiteral("Добавить ответ"), this);
    remove_ = new QPushButton(QStringLiteral("Удалить ответ"), this);
    up_ = new QPushButton(QStringLiteral("Выше"), this);
    down_ = new QPushButton(QStringLiteral("Ниже"), this);
    picture_ = new QPushButton(QStringLiteral("Рисунок…"), this);
    up_->setAccessibleName(QStringLiteral("Поднять ответ"));
    down_->setAccessibleName(QStringLiteral("Опустить ответ"));
    picture_->setAccessibleName(QStringLiteral("Рисунок для ответа"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add_, remove_, up_, down_, picture_})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    connect(add_, &QPushButton::clicked, this, &AnswersTable::AddAnswer);
    connect(remove_, &QPushButton::clicked, this, &AnswersTable::RemoveAnswer);
    connect(up_, &QPushButton::clicked, this, [this] { MoveAnswer(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { MoveAnswer(1); });
    connect(picture_, &QPushButton::clicked, this, &AnswersTable::pictureWanted);
    // The table raises this signal for hidden roles and thumbnails as well as for typed text,
    // hence the check of showing_.
    connect(table_, &QTableWidget::itemChanged, this, [this] {
        if (!showing_)
            emit edited();
    });
}

QString AnswersTable::CellText(const Answer& answer, Column column) const
{
    switch (column) {
    case Column::Text: return ShortText(answer.text, 10'000);
    case Column::Prompt: return ShortText(answer.prompt, 10'000);
    case Column::Value: return NumberText(answer.value);
    case Column::Tolerance: return NumberText(answer.tolerance);
    case Column::Worth: return CreditText(answer.credit);
    case Column::Feedback: return ShortText(answer.feedback, 10'000);
    }
    return {};
}

// Answers calls this for a cell whose text differs from the one shown. A text becomes Plain and
// loses the formatting it had; a number or credit that cannot be read leaves the former value in
// place.
void AnswersTable::Take(Answer& answer, Column column, const QString& text) const
{
    switch (column) {
    case Column::Text: answer.text = {TextFormat::Plain, text}; break;
    case Column::Prompt: answer.prompt = {TextFormat::Plain, text}; break;
    case Column::Feedback: answer.feedback = {TextFormat::Plain, text}; break;
    case Column::Value:
        if (const auto value = NumberFrom(text))
            answer.value = *value;
        break;
    // A tolerance is a distance either way, so a typed "-0,5" is taken as 0.5.
    case Column::Tolerance:
        if (const auto value = NumberFrom(text))
            answer.tolerance = std::abs(*value);
        break;
    case Column::Worth:
        if (const auto credit =
                CreditFromText(QString(text).replace(QLatin1Char(','), QLatin1Char('.'))))
            answer.credit = *credit;
        break;
    }
}

// Callers set showing_ first, since putting in the items and then the id would otherwise be told
// as edits.
void AnswersTable::AddRow(const Answer& answer)
{
    const int row = table_->rowCount();
    table_->insertRow(row);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const QString text = CellText(answer, columns_[c]);
        auto* item = new QTableWidgetItem(text);
        // Without this copy Answers could not tell an untouched HTML answer from an edited one and
        // would flatten it to plain text.
        item->setData(kShownRole, text);
        const RichText& rich = columns_[c] == Column::Prompt ? answer.prompt : answer.text;
        if ((columns_[c] == Column::Text || columns_[c] == Column::Prompt) &&
            rich.format == TextFormat::Html)
            ShowThumbnail(*item, CleanHtml(rich.text).pictures);
        table_->setItem(row, int(c), item);
    }
    if (!columns_.empty())
        table_->item(row, 0)->setData(kIdRole, answer.id);
}

// Draws the first picture alone, fitted into 48 by 48 with its proportions kept (200 by 100
// becomes 48 by 24). The tooltip names them all, even when no image could be had.
void AnswersTable::ShowThumbnail(QTableWidgetItem& item, const QStringList& names) const
{
    if (names.isEmpty() || !pictures)
        return;
    const QImage image = pictures(names.first());
    if (!image.isNull())
        item.setData(Qt::DecorationRole,
                     image.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    item.setToolTip(names.join(QStringLiteral(", ")));
}

bool AnswersTable::TakesPicture() const
{
    return table_->currentRow() >= 0 && ShowsPictures(shown_.type);
}

// Marks the cell and no more: the name waits in kPictureRole until Answers builds the HTML from
// it.
void AnswersTable::PutPicture(const QString& name)
{
    if (!TakesPicture())
        return;
    const int row = table_->currentRow();
    // A column the type lacks gives columns_.size(), one past the last. For a choice Prompt gives
    // 3, which the current column (0 to 2) never equals, so the picture goes to Text.
    const auto at = [this](Column column) {
        return int(std::find(columns_.begin(), columns_.end(), column) - columns_.begin());
    };
    const bool prompt = table_->currentColumn() == at(Column::Prompt);
    const int column = prompt ? at(Column::Prompt) : at(Column::Text);
    QTableWidgetItem* item = table_->item(row, column);
    showing_ = true;
    item->setData(kPictureRole, name);
    ShowThumbnail(*item, {name});
    showing_ = false;
    emit edited();
}

void AnswersTable::Show(const Question& question)
{
    showing_ = true;
    shown_ = question;
    columns_ = ColumnsOf(question.type);
    // Read before the table is emptied, which loses the current cell; the row is chosen again
    // below if it still exists.
    const int row = table_->currentRow();
    // clear() drops the items and headers but keeps the dimensions, so the rows are removed
    // separately and the headers set anew.
    table_->clear();
    table_->setRowCount(0);
    table_->setColumnCount(int(columns_.size()));
    table_->setHorizontalHeaderLabels(AnswerColumnTitles(question.type));
    for (const Answer& answer : question.answers)
        AddRow(answer);
    if (row >= 0 && row < table_->rowCount())
        table_->setCurrentCell(row, 0);
    const bool any = !columns_.empty();
    setVisible(any);
    picture_->setEnabled(ShowsPictures(question.type));
    showing_ = false;
}

// The rows decide which answers there are and in what order; shown_ supplies their content. An id
// not found there starts from an empty answer, and an empty id is replaced by a new one.
std::vector<Answer> AnswersTable::Answers() const
{
    std::vector<Answer> answers;
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QString id = table_->item(row, 0)->data(kIdRole).toString();
        const auto it = std::find_if(shown_.answers.begin(), shown_.answers.end(),
                                     [&id](const Answer& answer) { return answer.id == id; });
        Answer answer = it != shown_.answers.end() ? *it : Answer{};
        answer.id = id.isEmpty() ? NewItemId() : id;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const QTableWidgetItem* item = table_->item(row, int(c));
            // A cell edited and then typed back to its first text counts as untouched and keeps
            // its HTML.
            if (item && item->text() != item->data(kShownRole).toString())
                Take(answer, columns_[c], item->text());
            // Comes after Take, so the picture's HTML replaces the plain text just taken while
            // keeping the cell's words. "Кот" with cat.png gives a paragraph "Кот" followed by the
            // image; an empty cell gives the image alone. Escaping keeps an angle bracket or a
            // quote in the words or the name from breaking the markup.
            if (const QString picture = item ? item->data(kPictureRole).toString() : QString();
                !picture.isEmpty()) {
                RichText& rich = columns_[c] == Column::Prompt ? answer.prompt : answer.text;
                const QString words = item->text().toHtmlEscaped();
                rich = {TextFormat::Html,
                        (words.isEmpty() ? QString() : QStringLiteral("<p>%1</p>").arg(words)) +
                            QStringLiteral("<img src=\"%1\">").arg(picture.toHtmlEscaped())};
            }
        }
        answers.push_back(answer);
    }
    return answers;
}

void AnswersTable::AddAnswer()
{
    Answer answer;
    answer.id = NewItemId();
    showing_ = true;
    AddRow(answer);
    // Lets Answers find the new row's answer by its id, like those that came with the question.
    shown_.answers.push_back(answer);
    showing_ = false;
    table_->setCurrentCell(table_->rowCount() - 1, 0);
    table_->setFocus();
    emit edited();
}

// The answer stays in shown_ but no longer counts, as Answers looks up the ids of the remaining
// rows.
void AnswersTable::RemoveAnswer()
{
    const int row = table_->currentRow();
    if (row < 0)
        return;
    table_->removeRow(row);
    emit edited();
}

// Swaps whole items with the neighbouring row, so the text, thumbnail, id and waiting picture
// travel together. The step is -1 for up and 1 for down; row 0 moved up would be row -1 and is
// ignored, as is the last row moved down.
void AnswersTable::MoveAnswer(int step)
{
    const int row = table_->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= table_->rowCount())
        return;
    showing_ = true;
    for (int c = 0; c < table_->columnCount(); ++c) {
        // Both items are taken out before either is put back, because setItem deletes the item it
        // replaces.
        QTableWidgetItem* a = table_->takeItem(row, c);
        QTableWidgetItem* b = table_->takeItem(to, c);
        table_->setItem(row, c, b);
        table_->setItem(to, c, a);
    }
    showing_ = false;
    // The selection follows the moved answer, so pressing the button again moves the same one
    // further.
    table_->setCurrentCell(to, table_->currentColumn());
    emit edited();
}
