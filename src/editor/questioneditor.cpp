/*
 * Shows one question in a form and reports what the teacher changes in it. Show fills the fields
 * from a question; a change made in a field reaches Edited, which has Composed build a new
 * question from the form, compares it with shown_ and emits questionEdited. The test itself is
 * only read here, so whoever receives the signals has to apply them. Two members hold this
 * together: shown_ is the question as last shown or reported, and showing_ is set while code fills
 * the fields, so that their signals are not taken for the teacher's.
 */
#include "editor/questioneditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/errors.h"
#include "editor/testdocument.h"

namespace {

// The order here is the order in the list of types. The items carry the enum value as data, so the
// order can change without upsetting Show or Composed.
constexpr QuestionType kTypes[] = {QuestionType::SingleChoice, QuestionType::MultipleChoice,
                                   QuestionType::ShortAnswer,  QuestionType::Numerical,
                                   QuestionType::Matching,     QuestionType::Ordering,
                                   QuestionType::Description};

// A group without a title is listed by its id, so no entry in the list is blank.
QString GroupTitle(const QuestionGroup& group)
{
    return group.title.isEmpty() ? group.id : group.title;
}

} // namespace

// Makes the fields, lays them out, sets the Tab order and connects the signals. The tool bar is
// built after the text field because its actions are attached to that field, and the Tab order is
// set after the tool bar because it runs through its buttons.
QuestionEditor::QuestionEditor(QWidget* parent) : QWidget(parent)
{
    type_ = new QComboBox(this);
    for (const QuestionType type : kTypes)
        type_->addItem(TypeName(type), int(type));
    type_->setAccessibleName(QStringLiteral("Тип вопроса"));
    name_ = new QLineEdit(this);
    name_->setAccessibleName(QStringLiteral("Название вопроса"));
    name_->setPlaceholderText(QStringLiteral("не обязательно"));
    text_ = new RichTextEdit(QStringLiteral("Текст вопроса"), this);
    BuildToolBar();
    answers_ = new AnswersTable(this);
    feedback_ = new RichTextEdit(QStringLiteral("Отзыв после вопроса"), this);
    // Caps the feedback field at the height of four lines, leaving the room to the question's
    // text.
    feedback_->setMaximumHeight(feedback_->fontMetrics().lineSpacing() * 4);
    weight_ = new QDoubleSpinBox(this);
    weight_->setRange(0, 1000);
    weight_->setDecimals(2);
    weight_->setAccessibleName(QStringLiteral("Вес вопроса"));
    group_ = new QComboBox(this);
    group_->setAccessibleName(QStringLiteral("Группа вопроса"));
    shuffle_ = new QCheckBox(QStringLiteral("Перемешивать &варианты"), this);
    caseSensitive_ = new QCheckBox(QStringLiteral("Учитывать &регистр букв"), this);

    auto* form = new QFormLayout;
    // Ties the label to its field as buddy, so the letter marked with & moves the focus there. The
    // label is returned because some rows need another buddy or are hidden later.
    const auto row = [form, this](const QString& title, QWidget* field) {
        auto* label = new QLabel(title, this);
        label->setBuddy(field);
        form->addRow(label, field);
        return label;
    };
    row(QStringLiteral("&Тип:"), type_);
    row(QStringLiteral("&Название:"), name_);
    auto* textBox = new QWidget(this);
    auto* textLayout = new QVBoxLayout(textBox);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->addWidget(tools_);
    textLayout->addWidget(text_);
    // The row's field is a plain box around the tool bar and the text, so the buddy is moved to
    // the text, where typing should start.
    row(QStringLiteral("Т&екст:"), textBox)->setBuddy(text_);
    answersLabel_ = row(QStringLiteral("&Ответы:"), answers_);
    answersLabel_->setBuddy(answers_->table());
    row(QStringLiteral("Отз&ыв:"), feedback_);
    row(QStringLiteral("В&ес:"), weight_);
    row(QStringLiteral("&Группа:"), group_);
    form->addRow(shuffle_);
    form->addRow(caseSensitive_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // The formatting buttons come before the text they format, then the answers.
    QWidget* previous = name_;
    for (QToolButton* button : tools_->findChildren<QToolButton*>()) {
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, text_);
    setTabOrder(text_, answers_->table());

    // QComboBox::activated and QLineEdit::textEdited come only from the user, but textChanged,
    // valueChanged and toggled also fire when Show sets a field. For those the showing_ flag is
    // what keeps a mere display from being reported as an edit.
    connect(type_, &QComboBox::activated, this, [this] { Edited(QStringLiteral("type")); });
    connect(name_, &QLineEdit::textEdited, this, [this] { Edited(QStringLiteral("name")); });
    connect(text_, &QTextEdit::textChanged, this, [this] { Edited(QStringLiteral("text")); });
    connect(answers_, &AnswersTable::edited, this, [this] { Edited(QStringLiteral("answers")); });
    connect(answers_, &AnswersTable::pictureWanted, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, QStringLiteral("Рисунок для ответа"), QString(),
                                         QStringLiteral("Рисунки (*.png *.jpg *.jpeg *.gif)"));
        if (!path.isEmpty())
            PutAnswerPicture(path);
    });
    connect(feedback_, &QTextEdit::textChanged, this,
            [this] { Edited(QStringLiteral("feedback")); });
    connect(weight_, &QDoubleSpinBox::valueChanged, this,
            [this] { Edited(QStringLiteral("weight")); });
    connect(shuffle_, &QCheckBox::toggled, this, [this] { Edited(QStringLiteral("shuffle")); });
    connect(caseSensitive_, &QCheckBox::toggled, this, [this] { Edited(QStringLiteral("case")); });
    // The group belongs to the test and not to the question, so the choice goes out by a signal of
    // its own and shown_ stays as it is.
    connect(group_, &QComboBox::activated, this, [this] {
        if (!showing_)
            emit groupChosen(shown_.id, group_->currentData().toString());
    });
    // The text fields report a refused picture through a callback; here it becomes this editor's
    // signal.
    const auto refuse = [this](const QString& why) { emit refused(why); };
    text_->refused = refuse;
    feedback_->refused = refuse;
    // Nothing is shown yet, so the form stays disabled until Show is called.
    setEnabled(false);
}

void QuestionEditor::BuildToolBar()
{
    tools_ = new QToolBar(this);
    tools_->setAccessibleName(QStringLiteral("Оформление текста"));
    // Makes a checkable button for one character property; apply writes that property into an
    // empty format according to the button's new state.
    const auto charAction = [this](const QString& title, const QKeySequence& keys,
                                   std::function<void(QTextCharFormat&, bool)> apply) {
        QAction* action = tools_->addAction(title);
        action->setShortcut(keys);
        // The shortcut works only with the focus in a widget the action belongs to, here the tool
        // bar or the question's text, so Ctrl+B pressed in another field does not format this one.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setToolTip(title + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
                           QLatin1Char(')'));
        action->setCheckable(true);
        text_->addAction(action);
        // Connected to triggered rather than toggled: ShowFormat checks the buttons from code,
        // which emits toggled but not triggered, so showing a format does not apply it again.
        connect(action, &QAction::triggered, this, [this, apply](bool on) {
            // The format holds just the property set by apply, and merging leaves the others
            // alone: making a word bold keeps its italics.
            QTextCharFormat format;
            apply(format, on);
            text_->mergeCurrentCharFormat(format);
        });
        return action;
    };
    bold_ = charAction(QStringLiteral("Жирный"), QKeySequence::Bold,
                       [](QTextCharFormat& format, bool on) {
                           format.setFontWeight(on ? QFont::Bold : QFont::Normal);
                       });
    italic_ = charAction(QStringLiteral("Курсив"), QKeySequence::Italic,
                         [](QTextCharFormat& format, bool on) { format.setFontItalic(on); });
    underline_ = charAction(QStringLiteral("Подчёркнутый"), QKeySequence::Underline,
                            [](QTextCharFormat& format, bool on) { format.setFontUnderline(on); });
    // Subscript and superscript are values of one property, the vertical alignment, so turning on
    // either replaces the other.
    sub_ = charAction(QStringLiteral("Нижний индекс"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
                      [](QTextCharFormat& format, bool on) {
                          format.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript
                                                         : QTextCharFormat::AlignNormal);
                      });
    super_ = charAction(QStringLiteral("Верхний индекс"), QKeySequence(Qt::CTRL | Qt::Key_Period),
                        [](QTextCharFormat& format, bool on) {
                            format.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript
                                                           : QTextCharFormat::AlignNormal);
                        });
    // The buttons show the format where the cursor is.
    connect(text_, &QTextEdit::currentCharFormatChanged, this, &QuestionEditor::ShowFormat);
    const auto list = [this](const QString& title, QTextListFormat::Style style) {
        QAction* action = tools_->addAction(title);
        // textCursor() hands out a copy, but edits made through it change the document itself.
        connect(action, &QAction::triggered, this,
                [this, style] { text_->textCursor().createList(style); });
    };
    list(QStringLiteral("Список"), QTextListFormat::ListDisc);
    list(QStringLiteral("Нумерованный список"), QTextListFormat::ListDecimal);
    connect(tools_->addAction(QStringLiteral("Таблица")), &QAction::triggered, this,
            &QuestionEditor::InsertTable);
    connect(tools_->addAction(QStringLiteral("Рисунок…")), &QAction::triggered, this,
            &QuestionEditor::ChoosePicture);
    // A tool bar's buttons take no focus of their own; here each is a stop
    // of Tab, so the keyboard reaches them all.
    for (QToolButton* button : tools_->findChildren<QToolButton*>()) {
        button->setFocusPolicy(Qt::TabFocus);
        // A button with no text is the tool bar's own, for actions that do not fit; it needs a
        // name for a screen reader to speak.
        button->setAccessibleName(
            button->text().isEmpty() ? QStringLiteral("Другие кнопки оформления") : button->text());
    }
}

void QuestionEditor::ShowFormat(const QTextCharFormat& format)
{
    // Weights heavier than bold light the button too, so pasted extra-bold text does not look
    // unformatted.
    bold_->setChecked(format.fontWeight() >= QFont::Bold);
    italic_->setChecked(format.fontItalic());
    underline_->setChecked(format.fontUnderline());
    sub_->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSubScript);
    super_->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSuperScript);
}

// Gives the widget itself just the place, and the text and type fields the place with the
// problems. Place P with problems A and B is read as "P. A. B"; without problems it is P alone.
void QuestionEditor::SetSummary(const QString& place, const QStringList& problems)
{
    const QString summary =
        problems.isEmpty() ? place
                           : place + QStringLiteral(". ") + problems.join(QStringLiteral(". "));
    setAccessibleName(place);
    // Heard with the text, where the teacher writes: the question's place,
    // its type and what is wrong with it.
    text_->setAccessibleDescription(summary);
    type_->setAccessibleDescription(summary);
}

void QuestionEditor::InsertTable()
{
    QTextTableFormat format;
    format.setBorder(1);
    text_->textCursor().insertTable(2, 2, format);
    // The button may hold the focus when it was pressed from the keyboard; this brings it back to
    // the text, where the new table is.
    text_->setFocus();
}

void QuestionEditor::ChoosePicture()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Рисунок для вопроса"), QString(),
                                     QStringLiteral("Рисунки (*.png *.jpg *.jpeg *.gif)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // Errors end here as a message, because an exception must not pass through Qt's signal
    // delivery.
    try {
        text_->InsertPicture(PictureFromFile(path));
    } catch (const Exception& error) {
        emit refused(QString::fromUtf8(error.what()));
    }
}

// Asks the table first whether it takes a picture, so no file is read in vain. The taker receives
// the picture and returns the name to put into the answer; with no taker set, or an empty name
// returned, the table stays as it was.
void QuestionEditor::PutAnswerPicture(const QString& path)
{
    if (!answers_->TakesPicture())
        return;
    try {
        const QString name = taker_ ? taker_(PictureFromFile(path)) : QString();
        if (!name.isEmpty())
            answers_->PutPicture(name);
    } catch (const Exception& error) {
        emit refused(QString::fromUtf8(error.what()));
    }
}

void QuestionEditor::SetPictures(RichTextEdit::PictureSource source,
                                 RichTextEdit::PictureTaker taker)
{
    // The copies are handed out before the last line moves from both arguments; moving earlier
    // would leave the later receivers with empty functions.
    taker_ = taker;
    answers_->pictures = source;
    feedback_->SetPictures(source, taker);
    text_->SetPictures(std::move(source), std::move(taker));
}

void QuestionEditor::ShowNothing()
{
    // With an empty id in shown_, Edited ignores whatever signals still come, and a later Show of
    // the same question fills the form instead of taking it as already shown.
    shown_ = {};
    setEnabled(false);
}

// Sets the name, texts and answers only where they differ, so that typing and the cursor are not
// disturbed, and returns early when neither the question nor the groups changed.
void QuestionEditor::Show(const Test& test, const Question& question)
{
    setEnabled(true);
    const QuestionGroup* group = GroupOf(test, question.id);
    const QString groupId = group ? group->id : QString();
    // The list has one entry more than the test has groups, "без группы" at index 0, so group i
    // stands at i + 1: two groups make three entries. The ids, the titles and the chosen entry
    // must all match for the list to be kept.
    bool groupsSame = group_->count() == int(test.groups.size()) + 1 &&
                      group_->currentData().toString() == groupId;
    for (std::size_t i = 0; groupsSame && i < test.groups.size(); ++i)
        groupsSame = group_->itemData(int(i) + 1).toString() == test.groups[i].id &&
                     group_->itemText(int(i) + 1) == GroupTitle(test.groups[i]);
    // After an edit shown_ already holds the new question, so showing that question again ends
    // here with the fields untouched.
    if (question == shown_ && groupsSame)
        return;
    // Raised before the first field is set and lowered after the last, with no return in between;
    // left raised, it would make Edited drop the teacher's changes.
    showing_ = true;
    // Compared before shown_ is overwritten below; afterwards the ids would always be equal.
    const bool same = question.id == shown_.id;
    shown_ = question;
    type_->setCurrentIndex(type_->findData(int(question.type)));
    // Setting equal text would still throw the cursor to the end of the line.
    if (name_->text() != question.name)
        name_->setText(question.name);
    // The text the teacher is typing in is not set again under the cursor.
    if (!same || text_->Text() != question.text)
        text_->SetText(question.text);
    if (!same || feedback_->Text() != question.feedback)
        feedback_->SetText(question.feedback);
    // Equal answers are not enough to keep the table: another type may need other columns for
    // them, so the column count is compared too.
    if (!same || answers_->Answers() != question.answers ||
        answers_->table()->columnCount() != int(AnswerColumnTitles(question.type).size()))
        answers_->Show(question);
    answersLabel_->setVisible(question.type != QuestionType::Description);
    weight_->setValue(question.weight);
    shuffle_->setChecked(question.shuffleAnswers);
    shuffle_->setVisible(question.type == QuestionType::SingleChoice ||
                         question.type == QuestionType::MultipleChoice ||
                         question.type == QuestionType::Matching);
    caseSensitive_->setChecked(question.caseSensitive);
    caseSensitive_->setVisible(question.type == QuestionType::ShortAnswer);
    group_->clear();
    group_->addItem(QStringLiteral("без группы"), QString());
    for (const QuestionGroup& each : test.groups)
        group_->addItem(GroupTitle(each), each.id);
    // findData gives -1 for an id not in the list; max turns that into 0, the entry for no group.
    group_->setCurrentIndex(std::max(0, group_->findData(groupId)));
    showing_ = false;
}

// Starts from a copy of shown_, so what has no field in this form, such as the id and the text
// after a gap, passes through unchanged. The check boxes are read even while hidden, which keeps
// their settings when the type does not use them.
Question QuestionEditor::Composed() const
{
    Question question = shown_;
    question.type = QuestionType(type_->currentData().toInt());
    question.name = name_->text();
    question.text = text_->Text();
    question.feedback = feedback_->Text();
    question.answers = answers_->Answers();
    question.weight = weight_->value();
    question.shuffleAnswers = shuffle_->isChecked();
    question.caseSensitive = caseSensitive_->isChecked();
    // A description carries no answers, and any other type must not be left without them: turning
    // a description into a single choice fills in the answers a new question of that type starts
    // with.
    if (question.type == QuestionType::Description)
        question.answers.clear();
    else if (question.answers.empty())
        question.answers = NewQuestion(question.type).answers;
    // The true/false mark has a meaning for a single choice only, so it is cleared for the other
    // types.
    if (question.type != QuestionType::SingleChoice)
        question.trueFalse = false;
    return question;
}

// Every field but the group reports here. Nothing is sent while code fills the form or when no
// question is shown.
void QuestionEditor::Edited(const QString& field)
{
    if (showing_ || shown_.id.isEmpty())
        return;
    const Question question = Composed();
    // A signal need not mean a change: choosing the same type again also emits activated, and ends
    // here.
    if (question == shown_)
        return;
    // Worked out before shown_ takes the new question, while the old type is still known.
    const bool typeChanged = question.type != shown_.type;
    shown_ = question;
    if (typeChanged) {
        // The table is rebuilt for the new type's columns; the flag keeps its own signals from
        // coming back into this method.
        showing_ = true;
        answers_->Show(question);
        showing_ = false;
    }
    // Sent last, because directly connected slots run inside the emit and may call Show: by now
    // shown_ and the table already match the new question.
    emit questionEdited(question, field);
}
