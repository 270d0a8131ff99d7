#include "testrun/testrunwindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include "testfile/safehtml.h"
#include "testrun/testpictures.h"
#include "vcl/accessibility.h"

// The question's document: the test's own pictures and nothing from
// anywhere else, whatever the text names. A picture not decoded (yet, or
// ever) is an empty one of a point: given nothing, Qt would read a file of
// that name from the working folder.
class QuestionDocument : public QTextDocument {
public:
    QuestionDocument(const std::map<QString, QImage>& pictures, QObject* parent)
        : QTextDocument(parent), pictures_(pictures)
    {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource)
            return {};
        const auto it = pictures_.find(name.toString());
        return it == pictures_.end() || it->second.isNull() ? none_ : it->second;
    }

private:
    const std::map<QString, QImage>& pictures_;
    QImage none_ = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }();
};

// The question's text, with the document above.
class QuestionText : public QTextBrowser {
public:
    QuestionText(const std::map<QString, QImage>& pictures, QWidget* parent) : QTextBrowser(parent)
    {
        setDocument(new QuestionDocument(pictures, this));
        setOpenLinks(false);
        setOpenExternalLinks(false);
        // Tab goes on to the answers, as from any other control.
        setTabChangesFocus(true);
    }
};

// The answers of the question shown. For a screen reader a group named by
// the question, where its answers say too little alone (choices, the
// prompts of a matching): it says the name as the focus enters.
class AnswerArea : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

// The time left. Its name follows the text when the pupil comes to it and
// at the moments the window tells the time, not at each second's change: a
// screen reader reads out every change of the name it is on.
class TimeLeftLabel : public QLabel {
public:
    explicit TimeLeftLabel(QWidget* parent) : QLabel(parent)
    {
        // Read by screen readers as the pupil moves there with Tab.
        setFocusPolicy(Qt::TabFocus);
    }

    void TellName() { setAccessibleName(text()); }

protected:
    // Before the focus event goes out, so that is read with the time now.
    void focusInEvent(QFocusEvent* event) override
    {
        TellName();
        QLabel::focusInEvent(event);
    }
};

namespace {

QAccessibleInterface* AnswerAreaRole(const QString&, QObject* object)
{
    if (auto* area = qobject_cast<AnswerArea*>(object))
        return new QAccessibleWidget(area, QAccessible::Grouping);
    return nullptr;
}

// What kind of answer a question wants, shown beside its number and said with
// it.
QString KindOf(QuestionType type)
{
    switch (type) {
    case QuestionType::SingleChoice: return QStringLiteral("Выберите один ответ.");
    case QuestionType::MultipleChoice:
        return QStringLiteral("Выберите один или несколько ответов.");
    case QuestionType::ShortAnswer: return QStringLiteral("Введите ответ.");
    case QuestionType::Numerical: return QStringLiteral("Введите число.");
    case QuestionType::Matching: return QStringLiteral("Выберите пару к каждому пункту.");
    case QuestionType::Ordering:
        return QStringLiteral("Расставьте по порядку: Ctrl+стрелки переставляют пункт.");
    case QuestionType::Description: return QStringLiteral("Пояснение, без ответа.");
    }
    return {};
}

// The minutes left at which the time is told wherever the pupil is, beside
// the warning at one minute.
constexpr int kToldMinutes[] = {10, 5};

// The ordering list: Ctrl+Up and Ctrl+Down move the current item, as the
// buttons beside it and the mouse do.
class OrderList : public QListWidget {
public:
    using QListWidget::QListWidget;
    std::function<void(int)> move;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool control = event->modifiers() & Qt::ControlModifier;
        if (control && event->key() == Qt::Key_Up)
            return move(-1);
        if (control && event->key() == Qt::Key_Down)
            return move(1);
        QListWidget::keyPressEvent(event);
    }
};

QString TimeText(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString HtmlOf(const RichText& text)
{
    // Cleaned again whatever the file said: nothing but the allowed tags
    // reaches the text's renderer.
    if (text.format == TextFormat::Html)
        return CleanHtml(text.text).html;
    return QStringLiteral("<p>") + text.text.toHtmlEscaped().replace('\n', "<br>") +
           QStringLiteral("</p>");
}

bool HasPictures(const RichText& text)
{
    return text.format == TextFormat::Html && !CleanHtml(text.text).pictures.isEmpty();
}

// A text as a screen reader says it: a picture by its alt text, or by its
// name where it has none, as the quiz says a picture by what it shows.
QString SpokenText(const QTextDocument& document)
{
    QString spoken;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) {
                spoken += it.fragment().text();
                continue;
            }
            const QString alt = format.property(QTextFormat::ImageAltText).toString().trimmed();
            const QString said = QStringLiteral(" (рисунок: %1) ")
                                     .arg(alt.isEmpty() ? format.toImageFormat().name() : alt);
            for (int i = 0; i < it.fragment().length(); ++i)
                spoken += said;
        }
        spoken += QLatin1Char(' ');
    }
    return spoken.simplified();
}

QString Spoken(const RichText& text)
{
    if (text.format != TextFormat::Html)
        return text.text;
    QTextDocument document;
    document.setHtml(CleanHtml(text.text).html);
    return SpokenText(document);
}

// The names of the pictures a question shows, in its text and its answers.
QStringList PicturesOf(const Question& question)
{
    QStringList names;
    const auto add = [&names](const RichText& text) {
        if (text.format == TextFormat::Html)
            names += CleanHtml(text.text).pictures;
    };
    add(question.text);
    add(question.textAfter);
    for (const Answer& answer : question.answers) {
        add(answer.text);
        add(answer.prompt);
    }
    return names;
}

const Answer* FindAnswer(const Question& question, const QString& id)
{
    for (const Answer& answer : question.answers) {
        if (answer.id == id)
            return &answer;
    }
    return nullptr;
}

QString PlainOf(const RichText& text)
{
    if (text.format != TextFormat::Html)
        return text.text;
    return QTextDocumentFragment::fromHtml(text.text).toPlainText();
}

QString NumberText(double value)
{
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The right answers of a question, one a line, as the teacher's preview
// shows them.
QString KeyText(const Question& question)
{
    QStringList lines;
    for (const Answer& answer : question.answers) {
        const QString credit = QStringLiteral(" (%1 %)").arg(CreditText(answer.credit));
        switch (question.type) {
        case QuestionType::SingleChoice:
        case QuestionType::MultipleChoice:
        case QuestionType::ShortAnswer:
            if (answer.credit > 0)
                lines << PlainOf(answer.text) + credit;
            break;
        case QuestionType::Numerical:
            if (answer.credit > 0)
                lines << NumberText(answer.value) +
                             (answer.tolerance > 0
                                  ? QStringLiteral(" ± ") + NumberText(answer.tolerance)
                                  : QString()) +
                             credit;
            break;
        case QuestionType::Matching:
            if (!answer.prompt.empty())
                lines << PlainOf(answer.prompt) + QStringLiteral(" — ") + PlainOf(answer.text);
            break;
        case QuestionType::Ordering:
            lines << QStringLiteral("%1. %2").arg(lines.size() + 1).arg(PlainOf(answer.text));
            break;
        case QuestionType::Description: break;
        }
    }
    if (question.type == QuestionType::Description)
        return {};
    return QStringLiteral("Верный ответ:\n") +
           (lines.isEmpty() ? QStringLiteral("не задан") : lines.join(QLatin1Char('\n')));
}

} // namespace

// The question's text asks the window's pictures for its layout, also as
// the closing window takes the focus from it: it goes first, while they are
// still there (the children would go after the window's own members).
TestRunWindow::~TestRunWindow() { delete text_; }

TestRunWindow::TestRunWindow(const Test& test, Start start, const QString& pupil, Clock clock,
                             QWidget* parent)
    : QWidget(parent), test_(test), items_(std::move(start.items)),
      responses_(std::move(start.responses)), clock_(std::move(clock)),
      earlierSeconds_(start.secondsUsed)
{
    if (!clock_) {
        auto elapsed = std::make_shared<QElapsedTimer>();
        elapsed->start();
        clock_ = [elapsed] { return elapsed->elapsed(); };
    }
    startedAt_ = clock_();
    responses_.resize(items_.size());
    BuildWindow(pupil);
    connect(&timer_, &QTimer::timeout, this, &TestRunWindow::Tick);
    if (test_.settings.timeLimitSeconds > 0)
        timer_.start(250);
    ShowQuestion(0);
    // Once whoever made the window listens: a run taken up again with no
    // time left ends at once.
    QTimer::singleShot(0, this, &TestRunWindow::Tick);
}

void TestRunWindow::BuildWindow(const QString& pupil)
{
    // The group of the answers and the spoken notices need their roles.
    InstallAccessibleRoles();
    QAccessible::installFactory(AnswerAreaRole);
    setWindowTitle(test_.title + QStringLiteral(" — ") + pupil);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    progress_ = new QLabel(this);
    kind_ = new QLabel(this);
    timeLeft_ = new TimeLeftLabel(this);
    timeLeft_->setVisible(test_.settings.timeLimitSeconds > 0);
    top->addWidget(progress_);
    top->addSpacing(24);
    top->addWidget(kind_);
    top->addStretch();
    top->addWidget(timeLeft_);
    layout->addLayout(top);
    text_ = new QuestionText(pictures_, this);
    layout->addWidget(text_, 2);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    answers_ = new AnswerArea(scroll);
    scroll->setWidget(answers_);
    layout->addWidget(scroll, 3);
    notice_ = new QLabel(this);
    notice_->setWordWrap(true);
    notice_->setFocusPolicy(Qt::TabFocus);
    notice_->hide();
    layout->addWidget(notice_);
    key_ = new QLabel(this);
    key_->setWordWrap(true);
    key_->setFocusPolicy(Qt::TabFocus);
    key_->hide();
    layout->addWidget(key_);
    auto* buttons = new QHBoxLayout;
    back_ = new QPushButton(QStringLiteral("Назад"), this);
    next_ = new QPushButton(QStringLiteral("Далее"), this);
    close_ = new QPushButton(QStringLiteral("Закрыть"), this);
    close_->hide();
    // Beside Tab to the buttons, Alt and the arrows step through the test,
    // whichever control has the keyboard (see eventFilter).
    qApp->installEventFilter(this);
    back_->setToolTip(QStringLiteral("Alt+←"));
    next_->setToolTip(QStringLiteral("Alt+→"));
    buttons->addWidget(back_);
    buttons->addStretch();
    buttons->addWidget(next_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(back_, &QPushButton::clicked, this, &TestRunWindow::GoBack);
    connect(next_, &QPushButton::clicked, this, &TestRunWindow::GoOn);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    resize(900, 680);
}

const Question& TestRunWindow::QuestionAt(int index) const
{
    return *FindQuestion(test_, items_[std::size_t(index)].questionId);
}

QString TestRunWindow::Plain(const RichText& text) const
{
    if (text.format != TextFormat::Html)
        return text.text;
    // A picture stands in a document's text as a character of its own,
    // which would show as a box; the picture shows beside.
    return QTextDocumentFragment::fromHtml(text.text)
        .toPlainText()
        .remove(QChar::ObjectReplacementCharacter)
        .trimmed();
}

QString TestRunWindow::QuestionHtml(const Question& question) const
{
    QString html = HtmlOf(question.text);
    if (!question.textAfter.empty())
        html += QStringLiteral("<p>_____</p>") + HtmlOf(question.textAfter);
    return html;
}

void TestRunWindow::ShowQuestion(int index)
{
    current_ = index;
    DecodePicturesFrom(index);
    confirming_ = false;
    notice_->hide();
    const Question& question = QuestionAt(index);
    progress_->setText(QStringLiteral("Вопрос %1 из %2").arg(index + 1).arg(items_.size()));
    kind_->setText(KindOf(question.type));
    text_->setHtml(QuestionHtml(question));
    text_->setAccessibleDescription(SpokenText(*text_->document()));
    // Read as the pupil comes back to the text.
    text_->setAccessibleName(SpokenQuestion());
    // The question's text first, then its answers, then the buttons; the
    // focus leaves the old answers before they go.
    text_->setFocus();
    RebuildAnswers(question);
    ShowKeyOf(question);
    back_->setEnabled(index > 0);
    next_->setText(index + 1 < int(items_.size()) ? QStringLiteral("Далее")
                                                  : QStringLiteral("Завершить"));
    // Neither the focus coming to the text nor its name changing there is
    // enough: a screen reader may take the text's caret moving first and
    // then say no more than a letter.
    Announce(this, SpokenQuestion());
}

// "Вопрос 2 из 6: <its text> <what kind of answer it wants>", as a screen
// reader says the question.
QString TestRunWindow::SpokenQuestion() const
{
    QString text = SpokenText(*text_->document());
    if (!text.isEmpty() && !text.back().isPunct())
        text += QLatin1Char('.');
    return progress_->text() + QStringLiteral(": ") + text + QLatin1Char(' ') + kind_->text();
}

void TestRunWindow::RebuildAnswers(const Question& question)
{
    delete answers_->layout();
    for (QWidget* child : answers_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    // A typed answer and an ordering carry the question in their own name.
    const bool grouped = question.type == QuestionType::SingleChoice ||
                         question.type == QuestionType::MultipleChoice ||
                         question.type == QuestionType::Matching;
    answers_->setAccessibleName(grouped ? SpokenQuestion() : QString());
    BuildAnswers(question);
    SetTabOrder();
}

// The pictures of the question shown and of the next, not yet asked for,
// decoded on a thread of the pool: a test's pictures are decoded as the
// pupil comes to them, not all as the run starts.
void TestRunWindow::DecodePicturesFrom(int index)
{
    std::map<QString, QByteArray> wanted;
    for (int i = index; i < std::min(index + 2, int(items_.size())); ++i) {
        for (const QString& name : PicturesOf(QuestionAt(i))) {
            const auto it = test_.pictures.find(name);
            if (it != test_.pictures.end() && asked_.insert(name).second)
                wanted.insert(*it);
        }
    }
    if (wanted.empty())
        return;
    auto* watcher = new QFutureWatcher<std::map<QString, QImage>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        std::map<QString, QImage> decoded = watcher->result();
        watcher->deleteLater();
        const QStringList shown = PicturesOf(QuestionAt(current_));
        const bool forTheQuestionShown =
            std::any_of(shown.begin(), shown.end(),
                        [&decoded](const QString& name) { return decoded.count(name) > 0; });
        pictures_.merge(decoded);
        if (forTheQuestionShown)
            ShowPictures();
    });
    watcher->setFuture(DecodeTestPictures(std::move(wanted)));
}

// The pictures came after the question was shown: its text takes them as it
// is, where the pupil is; answers with pictures are made again.
void TestRunWindow::ShowPictures()
{
    if (over_)
        return;
    const Question& question = QuestionAt(current_);
    text_->setHtml(QuestionHtml(question));
    const bool answerPictures =
        std::any_of(question.answers.begin(), question.answers.end(), [](const Answer& answer) {
            return HasPictures(answer.text) || HasPictures(answer.prompt);
        });
    if (!answerPictures)
        return;
    const bool hadFocus = answers_->isAncestorOf(QApplication::focusWidget());
    RebuildAnswers(question);
    if (hadFocus)
        text_->setFocus();
}

// The time left, the question's text, its answers in the order shown, then
// the notices and the buttons: the answers are made after the buttons.
void TestRunWindow::SetTabOrder()
{
    std::vector<QWidget*> chain{timeLeft_, text_};
    if (keySwitch_)
        chain.insert(chain.begin(), keySwitch_);
    for (QWidget* child : answers_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Shown now, not when the layout's queued show comes, so they are
        // there for the very next key.
        child->show();
        if (child->focusPolicy() != Qt::NoFocus)
            chain.push_back(child);
    }
    chain.insert(chain.end(), {key_, notice_, back_, next_, close_});
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TestRunWindow::BuildAnswers(const Question& question)
{
    new QVBoxLayout(answers_);
    switch (question.type) {
    case QuestionType::SingleChoice: BuildChoices(question, false); break;
    case QuestionType::MultipleChoice: BuildChoices(question, true); break;
    case QuestionType::ShortAnswer:
    case QuestionType::Numerical: BuildTyped(question); break;
    case QuestionType::Matching: BuildMatching(question); break;
    case QuestionType::Ordering: BuildOrdering(question); break;
    case QuestionType::Description: break;
    }
    static_cast<QVBoxLayout*>(answers_->layout())->addStretch();
}

void TestRunWindow::BuildChoices(const Question& question, bool several)
{
    // Radio buttons are one group, Tab reaching the ticked one and the
    // arrows moving within; check boxes are each a stop of Tab.
    auto* group = new QButtonGroup(answers_);
    auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
    const Response& given = responses_[std::size_t(current_)];
    for (const QString& id : items_[std::size_t(current_)].options) {
        const Answer* answer = FindAnswer(question, id);
        const QString text = answer ? Plain(answer->text) : QString();
        QAbstractButton* button =
            several ? static_cast<QAbstractButton*>(new QCheckBox(text)) : new QRadioButton(text);
        button->setAccessibleName(answer ? Spoken(answer->text) : text);
        button->setChecked(std::find(given.chosen.begin(), given.chosen.end(), id) !=
                           given.chosen.end());
        button->setProperty("answerId", id);
        buttons->push_back(button);
        if (!several)
            group->addButton(button);
        auto* row = new QHBoxLayout;
        row->addWidget(button);
        if (answer)
            AddPictures(answer->text, button, row);
        row->addStretch();
        static_cast<QVBoxLayout*>(answers_->layout())->addLayout(row);
    }
    const auto take = [this, buttons] {
        Response response;
        for (QAbstractButton* button : *buttons) {
            if (button->isChecked())
                response.chosen.push_back(button->property("answerId").toString());
        }
        TakeResponse(response);
    };
    for (QAbstractButton* button : *buttons) {
        connect(button, &QAbstractButton::toggled, this, [take, several](bool checked) {
            // A radio button going off is followed by the one going on.
            if (checked || several)
                take();
        });
    }
}

void TestRunWindow::AddPictures(const RichText& text, QWidget* buddy, QHBoxLayout* row)
{
    if (text.format != TextFormat::Html)
        return;
    for (const QString& name : CleanHtml(text.text).pictures) {
        auto* picture = new QLabel(answers_);
        const auto it = pictures_.find(name);
        if (it != pictures_.end() && !it->second.isNull())
            picture->setPixmap(QPixmap::fromImage(
                it->second.scaled(240, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        picture->setBuddy(buddy);
        row->addWidget(picture);
    }
}

void TestRunWindow::BuildTyped(const Question& question)
{
    const bool number = question.type == QuestionType::Numerical;
    // Not the line's buddy: a screen reader would name the line by it, and
    // the question names it.
    auto* label =
        new QLabel(number ? QStringLiteral("Число:") : QStringLiteral("Ответ:"), answers_);
    auto* line = new QLineEdit(answers_);
    line->setMaxLength(200);
    line->setAccessibleName(SpokenQuestion());
    line->setText(responses_[std::size_t(current_)].typed);
    auto* layout = static_cast<QVBoxLayout*>(answers_->layout());
    layout->addWidget(label);
    layout->addWidget(line);
    connect(line, &QLineEdit::textEdited, this, [this](const QString& text) {
        Response response;
        response.typed = text;
        TakeResponse(response);
    });
}

void TestRunWindow::BuildMatching(const Question& question)
{
    auto* form = new QFormLayout;
    static_cast<QVBoxLayout*>(answers_->layout())->addLayout(form);
    const AskedItem& item = items_[std::size_t(current_)];
    const Response& given = responses_[std::size_t(current_)];
    auto boxes = std::make_shared<std::vector<std::pair<QString, QComboBox*>>>();
    for (const QString& id : item.options) {
        const Answer* answer = FindAnswer(question, id);
        const QString prompt = answer ? Plain(answer->prompt) : QString();
        auto* box = new QComboBox(answers_);
        box->addItem(QStringLiteral("—"), QString());
        for (const QString& choice : item.choices)
            box->addItem(choice, choice);
        box->setAccessibleName(answer ? Spoken(answer->prompt) : prompt);
        const auto it = given.matched.find(id);
        if (it != given.matched.end())
            box->setCurrentIndex(std::max(0, box->findData(it->second)));
        auto* label = new QLabel(prompt, answers_);
        label->setBuddy(box);
        // On Linux a screen reader names the list by its label.
        label->setAccessibleName(box->accessibleName());
        // The prompt's pictures, then its list.
        auto* row = new QHBoxLayout;
        if (answer)
            AddPictures(answer->prompt, box, row);
        row->addWidget(box, 1);
        form->addRow(label, row);
        boxes->push_back({id, box});
        TellChoice(box);
        connect(box, &QComboBox::activated, this, [this, boxes, box] {
            TellChoice(box);
            Announce(box,
                     box->accessibleName() + QStringLiteral(": ") + box->accessibleDescription());
            Response response;
            for (const auto& [promptId, each] : *boxes)
                response.matched[promptId] = each->currentData().toString();
            TakeResponse(response);
        });
    }
}

// A screen reader says a closed list's label as the pupil comes to it, not
// what the list shows: that goes in its description.
void TestRunWindow::TellChoice(QComboBox* box)
{
    box->setAccessibleDescription(box->currentIndex() > 0 ? box->currentText()
                                                          : QStringLiteral("не выбрано"));
}

void TestRunWindow::BuildOrdering(const Question& question)
{
    Response& given = responses_[std::size_t(current_)];
    if (given.chosen.empty())
        given.chosen = items_[std::size_t(current_)].options;
    auto* list = new OrderList(answers_);
    list->setAccessibleName(SpokenQuestion());
    list->setDragDropMode(QAbstractItemView::InternalMove);
    for (const QString& id : given.chosen) {
        const Answer* answer = FindAnswer(question, id);
        auto* entry = new QListWidgetItem(answer ? Plain(answer->text) : QString(), list);
        if (answer)
            entry->setData(Qt::AccessibleTextRole, Spoken(answer->text));
        entry->setData(Qt::UserRole, id);
    }
    // No current item until the list has the focus (it then takes the
    // first): a screen reader would follow a current item set before.
    // The whole order is read as the pupil comes to the list.
    const auto tellOrder = [list] {
        QStringList order;
        for (int row = 0; row < list->count(); ++row)
            order << list->item(row)->data(Qt::AccessibleTextRole).toString();
        list->setAccessibleDescription(QStringLiteral("Сейчас: ") +
                                       order.join(QStringLiteral(", ")));
    };
    tellOrder();
    const auto take = [this, list, tellOrder] {
        Response response;
        for (int row = 0; row < list->count(); ++row)
            response.chosen.push_back(list->item(row)->data(Qt::UserRole).toString());
        tellOrder();
        TakeResponse(response);
    };
    list->move = [list, take](int step) {
        const int row = list->currentRow();
        const int to = row + step;
        if (row < 0 || to < 0 || to >= list->count())
            return;
        list->insertItem(to, list->takeItem(row));
        list->setCurrentRow(to);
        take();
        Announce(list, QStringLiteral("«%1»: место %2 из %3")
                           .arg(list->currentItem()->data(Qt::AccessibleTextRole).toString())
                           .arg(to + 1)
                           .arg(list->count()));
    };
    connect(list->model(), &QAbstractItemModel::rowsMoved, this, take);
    auto* up = new QPushButton(QStringLiteral("Выше"), answers_);
    auto* down = new QPushButton(QStringLiteral("Ниже"), answers_);
    up->setAccessibleName(QStringLiteral("Поднять выбранный пункт"));
    down->setAccessibleName(QStringLiteral("Опустить выбранный пункт"));
    connect(up, &QPushButton::clicked, list, [list] { list->move(-1); });
    connect(down, &QPushButton::clicked, list, [list] { list->move(1); });
    auto* row = new QHBoxLayout;
    row->addWidget(list);
    auto* side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch();
    row->addLayout(side);
    static_cast<QVBoxLayout*>(answers_->layout())->addLayout(row);
}

void TestRunWindow::ShowKey(bool shown)
{
    keyShown_ = shown;
    ShowKeyOf(QuestionAt(current_));
}

void TestRunWindow::OfferKeySwitch()
{
    if (keySwitch_)
        return;
    keySwitch_ = new QCheckBox(QStringLiteral("Показать &верные ответы"), this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, keySwitch_);
    connect(keySwitch_, &QCheckBox::toggled, this, &TestRunWindow::ShowKey);
    SetTabOrder();
}

void TestRunWindow::ShowKeyOf(const Question& question)
{
    const QString text = keyShown_ ? KeyText(question) : QString();
    key_->setText(text);
    key_->setAccessibleName(text);
    key_->setVisible(!text.isEmpty());
}

void TestRunWindow::TakeResponse(Response response)
{
    if (over_)
        return;
    responses_[std::size_t(current_)] = std::move(response);
    confirming_ = false;
    notice_->hide();
    emit answerGiven(current_);
}

// Not shortcuts: those wait for the system to call the window active, which
// a desktop without a window manager never does, and a button's own
// shortcut clicks a moment later, after keys typed meanwhile went to the
// old question. An arrow with Alt means nothing to any control here.
bool TestRunWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (widget == nullptr || widget->window() != this || key->modifiers() != Qt::AltModifier)
        return false;
    if (key->key() == Qt::Key_Right && next_->isVisible()) {
        GoOn();
        return true;
    }
    if (key->key() == Qt::Key_Left && back_->isVisible()) {
        GoBack();
        return true;
    }
    return false;
}

void TestRunWindow::ShowNotice(const QString& text)
{
    notice_->setText(text);
    notice_->setAccessibleName(text);
    notice_->show();
}

// Shown, and said by a screen reader wherever the pupil is.
void TestRunWindow::Notify(const QString& text)
{
    ShowNotice(text);
    Announce(this, text);
}

void TestRunWindow::GoBack()
{
    if (current_ > 0)
        ShowQuestion(current_ - 1);
}

void TestRunWindow::GoOn()
{
    if (current_ + 1 < int(items_.size()))
        return ShowQuestion(current_ + 1);
    const QString unanswered = UnansweredList();
    if (!unanswered.isEmpty() && !confirming_) {
        confirming_ = true;
        // Read by a screen reader as the focus comes to it.
        ShowNotice(QStringLiteral("Без ответа: вопросы %1. Нажмите «Завершить» ещё раз, "
                                  "чтобы закончить тест, или вернитесь к ним.")
                       .arg(unanswered));
        notice_->setFocus();
        return;
    }
    Finish();
}

QString TestRunWindow::UnansweredList() const
{
    QStringList numbers;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!IsAnswered(QuestionAt(int(i)), responses_[i]))
            numbers << QString::number(i + 1);
    }
    return numbers.join(QStringLiteral(", "));
}

int TestRunWindow::secondsUsed() const
{
    return earlierSeconds_ + int((clock_() - startedAt_) / 1000);
}

void TestRunWindow::Tick()
{
    const int limit = test_.settings.timeLimitSeconds;
    if (over_ || limit <= 0)
        return;
    const int left = std::max(0, limit - secondsUsed());
    timeLeft_->setText(QStringLiteral("Осталось %1").arg(TimeText(left)));
    TellTimeLeft(left);
    if (left <= 60 && !warned_ && left > 0) {
        warned_ = true;
        Notify(QStringLiteral("Осталась одна минута."));
    }
    if (left == 0) {
        timeRanOut_ = true;
        Finish();
    }
}

// The time's name follows each whole minute; at 10 and 5 minutes left the
// time is said wherever the pupil is.
void TestRunWindow::TellTimeLeft(int left)
{
    const int minutes = (left + 59) / 60;
    if (minutes == toldMinutes_)
        return;
    const bool crossed = toldMinutes_ > 0;
    toldMinutes_ = minutes;
    timeLeft_->TellName();
    for (const int told : kToldMinutes) {
        if (crossed && minutes == told)
            Announce(this, QStringLiteral("Осталось %1 минут.").arg(told));
    }
}

void TestRunWindow::Finish()
{
    over_ = true;
    timer_.stop();
    answers_->setEnabled(false);
    back_->hide();
    next_->hide();
    Notify(timeRanOut_ ? QStringLiteral("Время вышло. Тест окончен.")
                       : QStringLiteral("Тест окончен."));
    emit finished();
}

void TestRunWindow::ShowOutcome(const QString& text)
{
    ShowNotice(notice_->text() + QLatin1Char('\n') + text);
    close_->show();
    close_->setDefault(true);
    close_->setFocus();
    // After the focus, which a screen reader would speak over it; the end
    // and the result at once, as both come in one go.
    Announce(this, notice_->text());
}

#include "testrunwindow.moc"
