/*
 * Joins the test document to the question list, the question editor, the checks and the files on
 * disk. An edit made in a widget goes to document_, and its changed signal brings control to
 * Changed, which redraws the list and the editor, restarts the check timer and writes the unsaved
 * copy. Checks and saves run on copies of the test in worker threads and report back through
 * future watchers. Whatever replaces the test keeps one order: the lock for its key, then the
 * path, then Reset.
 */
#include "editor/editorwindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QtConcurrent>

#include "base/errors.h"
#include "editor/checklist.h"
#include "editor/editorcommand.h"
#include "editor/groupsdialog.h"
#include "editor/notesdialog.h"
#include "editor/paperdialog.h"
#include "editor/publish.h"
#include "editor/questioneditor.h"
#include "editor/questionlist.h"
#include "editor/settingsdialog.h"
#include "testfile/testcheck.h"
#include "testfile/testfiles.h"
#include "testfile/testrun.h"
#include "testrun/testpictures.h"
#include "testrun/testrunwindow.h"

namespace {

const QString kProgramTitle = QStringLiteral("Зачёт: редактор тестов");
const QString kTestFilter = QStringLiteral("Тесты «Зачёт» (*.ztest)");

// Runs in a worker thread, so a failure comes back as text for SavedOne to show; an empty string
// means the file was written.
QString SaveFile(const Test& test, const QString& path)
{
    try {
        WriteTestFile(test, path);
    } catch (const Exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

EditorWindow::EditorWindow(QString settingsPath, const QString& autosaveFolder, QWidget* parent)
    : QMainWindow(parent), settingsPath_(std::move(settingsPath)), autosave_(autosaveFolder)
{
    list_ = new QuestionList(this);
    editor_ = new QuestionEditor(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(editor_);
    // Keeps Tab from stopping at the scroll area itself on the way to the editor's fields.
    scroll->setFocusPolicy(Qt::NoFocus);
    checks_ = new CheckList(this);
    auto* side = new QSplitter(Qt::Vertical, this);
    side->addWidget(list_);
    side->addWidget(checks_);
    side->setStretchFactor(0, 3);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(1, 2);
    setCentralWidget(splitter);
    status_ = new QLabel(this);
    // Read by a screen reader when it changes (see Say).
    status_->setAccessibleName(QStringLiteral("Состояние"));
    statusBar()->addWidget(status_, 1);
    BuildMenus();
    // The editor holds no pictures: it asks for them by name through the first function and hands
    // new ones over through the second, which answers with the name to use.
    editor_->SetPictures([this](const QString& name) { return Picture(name); },
                         [this](const IncomingPicture& picture) { return TakePicture(picture); });
    connect(editor_, &QuestionEditor::questionEdited, this, &EditorWindow::QuestionEdited);
    connect(editor_, &QuestionEditor::groupChosen, &document_, &TestDocument::SetQuestionGroup);
    connect(editor_, &QuestionEditor::refused, this, &EditorWindow::Refuse);
    connect(list_, &QuestionList::questionChosen, this, &EditorWindow::ShowChosen);
    connect(list_, &QuestionList::questionDropped, &document_, &TestDocument::MoveQuestion);
    // Only leaves a note. The list is rebuilt in Changed, so this signal has to come before the
    // changed signal of the same edit.
    connect(&document_, &TestDocument::structureChanged, this,
            [this] { structureChanged_ = true; });
    connect(&document_, &TestDocument::changed, this, &EditorWindow::Changed);
    connect(&saving_, &QFutureWatcherBase::finished, this, &EditorWindow::SavedOne);
    // Each change starts the 300 ms anew, so a run of keystrokes with shorter pauses leads to one
    // check after the last of them.
    checkTimer_.setSingleShot(true);
    checkTimer_.setInterval(300);
    connect(&checkTimer_, &QTimer::timeout, this, &EditorWindow::StartCheck);
    // Runs in the window's thread once a check is done. The flag is cleared before the next check
    // starts, so however many edits came meanwhile, they cost one more check, made on the newest
    // test.
    connect(&checking_, &QFutureWatcherBase::finished, this, [this] {
        ShowProblems(checking_.result());
        if (std::exchange(checkAgain_, false))
            StartCheck();
    });
    // The lines may be older than the test, so the focus moves only if the question is still
    // there.
    connect(checks_, &CheckList::questionChosen, this, [this](const QString& id) {
        if (ChooseQuestion(id))
            editor_->setFocus();
    });
    connect(&autosave_, &Autosave::written, this, [this](const QString& failure) {
        if (!failure.isEmpty())
            Say(QStringLiteral("Запасная копия не записана: ") + failure);
    });
    // Room for the list and the editor, within the screen at any scale.
    const QSize room = screen()->availableSize() * 9 / 10;
    // On a screen with 1366 × 728 free, nine tenths are 1229 × 655, and the window opens at 1100 ×
    // 655.
    resize(std::min(1100, room.width()), std::min(720, room.height()));
}

// A save under way is waited for, so closing does not cut it off. The preview has no parent to
// delete it, and it may be gone already, as it deletes itself on closing; hence the test of
// preview_.
EditorWindow::~EditorWindow()
{
    saving_.waitForFinished();
    checking_.waitForFinished();
    if (preview_)
        delete preview_.data();
}

// A standard key such as QKeySequence::Save is converted to a QKeySequence on the way in, which
// keeps just the first of the platform's keys for it. An empty sequence leaves the action without
// a shortcut.
QAction* EditorWindow::AddAction(QMenu* menu, const QString& title, const QKeySequence& keys,
                                 void (EditorWindow::*slot)())
{
    QAction* action = menu->addAction(title);
    if (!keys.isEmpty())
        action->setShortcut(keys);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void EditorWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    AddAction(file, QStringLiteral("&Новый тест"), QKeySequence::New, &EditorWindow::NewTest);
    AddAction(file, QStringLiteral("&Открыть…"), QKeySequence::Open, &EditorWindow::OpenChosen);
    AddAction(file, QStringLiteral("&Сохранить"), QKeySequence::Save, &EditorWindow::Save);
    AddAction(file, QStringLiteral("Сохранить &как…"),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &EditorWindow::SaveAs);
    file->addSeparator();
    AddAction(file, QStringLiteral("&Импорт вопросов…"), {}, &EditorWindow::ImportChosen);
    AddAction(file, QStringLiteral("&Экспорт вопросов…"), {}, &EditorWindow::ExportChosen);
    AddAction(file, QStringLiteral("О&публиковать для класса"), {}, &EditorWindow::Publish);
    AddAction(file, QStringLiteral("Печать &вариантов…"), QKeySequence::Print,
              &EditorWindow::PrintVariants);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("В&ыход"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    // Actions made by the undo stack turn themselves on and off as the stack changes, so no code
    // here has to follow it.
    QAction* undo = document_.undoStack().createUndoAction(this, QStringLiteral("&Отменить"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = document_.undoStack().createRedoAction(this, QStringLiteral("&Повторить"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    AddAction(edit, QStringLiteral("&Новый вопрос"), QKeySequence(Qt::CTRL | Qt::Key_Return),
              &EditorWindow::AddQuestion);
    AddAction(edit, QStringLiteral("&Копия вопроса"), QKeySequence(Qt::CTRL | Qt::Key_D),
              &EditorWindow::DuplicateQuestion);
    // Del removes a question only from the list: in a text it deletes a letter.
    QAction* remove = new QAction(QStringLiteral("&Удалить вопрос"), this);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut works only while a widget holding the action has the focus, so the action
    // has to be added to the list as well as to the menu.
    list_->addAction(remove);
    edit->addAction(remove);
    connect(remove, &QAction::triggered, this, &EditorWindow::RemoveQuestion);
    AddAction(edit, QStringLiteral("&Изменить текст вопроса"), QKeySequence(Qt::Key_F2),
              &EditorWindow::EditText);
    AddAction(edit, QStringLiteral("Вопрос &выше"), QKeySequence(Qt::ALT | Qt::Key_Up),
              &EditorWindow::MoveUp);
    AddAction(edit, QStringLiteral("Вопрос н&иже"), QKeySequence(Qt::ALT | Qt::Key_Down),
              &EditorWindow::MoveDown);
    QAction* picture = edit->addAction(QStringLiteral("Вставить &рисунок…"));
    connect(picture, &QAction::triggered, editor_, &QuestionEditor::ChoosePicture);
    QMenu* test = menuBar()->addMenu(QStringLiteral("&Тест"));
    AddAction(test, QStringLiteral("&Настройки теста…"), {}, &EditorWindow::EditSettings);
    AddAction(test, QStringLiteral("&Группы вопросов…"), {}, &EditorWindow::EditGroups);
    AddAction(test, QStringLiteral("&Просмотр глазами ученика"), QKeySequence(Qt::Key_F5),
              &EditorWindow::ShowPreview);
}

void EditorWindow::Say(const QString& text)
{
    status_->setText(text);
    // The label was given a fixed accessible name in the constructor, and that name would be read
    // in place of the text; so the name has to follow each message.
    status_->setAccessibleName(text);
    // Said by a screen reader wherever the teacher is, as the run window's
    // notices are.
    QAccessibleEvent alert(status_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void EditorWindow::Refuse(const QString& text) { QMessageBox::warning(this, kProgramTitle, text); }

// Depends on both the path and the modified state, so it is called after a change and again after
// a save, which clears the star without a change to the test.
void EditorWindow::UpdateTitle()
{
    const QString name = document_.path().isEmpty() ? QStringLiteral("новый тест")
                                                    : QFileInfo(document_.path()).fileName();
    setWindowTitle(
        QStringLiteral("%1%2 — %3")
            .arg(name, document_.modified() ? QStringLiteral(" *") : QString(), kProgramTitle));
}

// The one place where the window catches up with the document, whether the change came from the
// editor, the list, a dialog or undo.
void EditorWindow::Changed()
{
    const Test& test = document_.test();
    if (structureChanged_) {
        structureChanged_ = false;
        // Kept before Show rebuilds the list. If no line is chosen afterwards, the same question
        // is chosen again, or the first one when that question is gone.
        const QString chosen = list_->ChosenId();
        list_->Show(test);
        if (list_->ChosenId().isEmpty() && !test.questions.empty())
            list_->Choose(document_.IndexOf(chosen) >= 0 ? chosen : test.questions.front().id);
    } else {
        // No question came, went or moved, so the lines stay and the list is only refreshed for
        // the question in the editor.
        list_->Refresh(test, editor_->questionId());
    }
    // Done after plain edits too, so that an undone edit shows in the editor's fields.
    ShowChosen();
    UpdateTitle();
    checkTimer_.start();
    // A test just opened or just saved is the same as its file and needs no unsaved copy.
    if (document_.modified())
        autosave_.Write(test, document_.path());
}

// Checks in the calling thread, so checks_ answers for the present test as soon as this returns.
// The waiting timer is stopped, as its check would only repeat this one.
void EditorWindow::CheckNow()
{
    checkTimer_.stop();
    ShowProblems(CheckTest(document_.test()));
}

void EditorWindow::StartCheck()
{
    // One check runs at a time. A call during a run leaves a flag, and the finished handler in the
    // constructor starts the next check.
    if (checking_.isRunning()) {
        checkAgain_ = true;
        return;
    }
    // The lambda holds its own copy of the test, so the teacher can go on editing while the worker
    // reads.
    checking_.setFuture(QtConcurrent::run([test = document_.test()] { return CheckTest(test); }));
}

void EditorWindow::ShowProblems(const std::vector<TestProblem>& problems)
{
    // Stored first, since DescribeChosen reads problems_ and not the argument.
    problems_ = problems;
    DescribeChosen();
    checks_->showProblems(problems);
    std::map<QString, QString> marks;
    for (const TestProblem& problem : problems) {
        // A problem of the whole test has no line in the question list to be marked.
        if (problem.questionId.isEmpty())
            continue;
        // An error overwrites the mark, while emplace leaves an existing one alone. A question
        // with a warning, an error and another warning therefore ends up marked as an error, in
        // whatever order they come.
        if (problem.severity == TestProblem::Severity::Error)
            marks[problem.questionId] = QStringLiteral("ошибка");
        else
            marks.emplace(problem.questionId, QStringLiteral("предупреждение"));
    }
    list_->SetMarks(std::move(marks));
}

void EditorWindow::ShowChosen()
{
    // An id that is not in the test gives a negative index, and the editor is then emptied.
    const int index = document_.IndexOf(list_->ChosenId());
    if (index < 0)
        return editor_->ShowNothing();
    editor_->Show(document_.test(), document_.test().questions[std::size_t(index)]);
    DescribeChosen();
}

void EditorWindow::DescribeChosen()
{
    // Takes the id from the editor and not from the list, so the summary belongs to the question
    // whose fields are on show. It is called both when another question is shown and when new
    // problems arrive.
    const QString id = editor_->questionId();
    const int index = document_.IndexOf(id);
    if (index < 0)
        return;
    QStringList problems;
    for (const TestProblem& problem : problems_) {
        if (problem.questionId == id)
            problems << (problem.severity == TestProblem::Severity::Error
                             ? QStringLiteral("Ошибка: ")
                             : QStringLiteral("Предупреждение: ")) +
                            problem.text;
    }
    // Indexes start at 0 and the teacher's numbers at 1: index 0 of 12 questions reads as question
    // 1 of 12.
    editor_->SetSummary(QStringLiteral("Вопрос %1 из %2, %3")
                            .arg(index + 1)
                            .arg(document_.test().questions.size())
                            .arg(TypeName(document_.test().questions[std::size_t(index)].type)),
                        problems);
}

// An unknown id changes nothing and gives false. ShowChosen is called outright, so the editor
// follows without waiting for a signal from the list.
bool EditorWindow::ChooseQuestion(const QString& id)
{
    if (document_.IndexOf(id) < 0)
        return false;
    list_->Choose(id);
    ShowChosen();
    return true;
}

void EditorWindow::QuestionEdited(const Question& question, const QString& field)
{
    // TakePicture left a picture waiting, and this is the edit that puts its name into the
    // question. Both go to the document in one call, so it does not get a question naming a
    // picture it lacks.
    if (pendingPicture_) {
        // Copied out, because reset() destroys the pair. It is emptied before AddPicture so that
        // the next edit is taken as a plain one.
        const auto [name, bytes] = *pendingPicture_;
        pendingPicture_.reset();
        document_.AddPicture(name, bytes, question);
        return;
    }
    document_.EditQuestion(question, field);
}

QImage EditorWindow::Picture(const QString& name)
{
    QByteArray bytes;
    // Looked up before the document's pictures, since the editor may ask for a new picture before
    // its edit has put it there.
    if (pendingPicture_ && pendingPicture_->first == name)
        bytes = pendingPicture_->second;
    else if (const auto it = document_.test().pictures.find(name);
             it != document_.test().pictures.end())
        bytes = it->second;
    if (bytes.isEmpty())
        return {};
    // The cache keeps the bytes beside the image. This holds their buffer in memory, so its
    // address cannot pass to another picture and comparing addresses is enough. If a name comes to
    // stand for other bytes, the addresses differ and the picture is decoded again.
    auto& cached = decoded_[name];
    // Pictures are shared, not copied: the same bytes are the same picture.
    if (cached.first.constData() != bytes.constData())
        cached = {bytes, DecodeTestPicture(name, bytes)};
    return cached.second;
}

// Gives the name under which the editor may insert the picture, or an empty string when there is
// no question or the teacher cancels. The document is not touched yet: the picture waits in
// pendingPicture_ for QuestionEdited.
QString EditorWindow::TakePicture(const IncomingPicture& incoming)
{
    if (editor_->questionId().isEmpty())
        return {};
    IncomingPicture picture = incoming;
    if (LargerThanScreen(picture.size)) {
        QMessageBox box(QMessageBox::Question, kProgramTitle,
                        QStringLiteral("Рисунок «%1» больше, чем нужно экрану: %2. Уменьшить его "
                                       "до %3 × %4?")
                            .arg(picture.name, PictureSizeText(picture))
                            .arg(kScreenWidth)
                            .arg(kScreenHeight),
                        QMessageBox::NoButton, this);
        QPushButton* smaller = box.addButton(QStringLiteral("&Уменьшить"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("&Оставить как есть"), QMessageBox::RejectRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::DestructiveRole);
        box.setDefaultButton(smaller);
        box.exec();
        if (box.clickedButton() == cancel)
            return {};
        // Leaving the picture as it is needs no branch: the copy made above goes on unchanged. If
        // scaling fails, nothing is left waiting.
        if (box.clickedButton() == smaller) {
            try {
                picture = ScaledToScreen(picture);
            } catch (const Exception& error) {
                Refuse(QString::fromUtf8(error.what()));
                return {};
            }
        }
    }
    // The name is settled against the document first, so the new picture does not take the place
    // of another with the same file name.
    const QString name = document_.UniquePictureName(picture.name);
    pendingPicture_ = {name, picture.bytes};
    Say(QStringLiteral("Рисунок «%1»: %2").arg(name, PictureSizeText(picture)));
    return name;
}

// Lock gives back the holder when another editor has the test, and nothing when the lock is now
// ours. Callers ask before they touch document_, so after a refusal they can leave the present
// test as it is.
bool EditorWindow::TakeLock(const QString& key, const QString& what)
{
    const std::optional<LockHolder> holder = autosave_.Lock(key);
    if (!holder)
        return true;
    Refuse(QStringLiteral("Тест «%1» уже открыт в другом окне редактора (процесс %2 на "
                          "компьютере «%3»). Продолжите работу там или закройте то окно.")
               .arg(what)
               .arg(holder->pid)
               .arg(holder->host));
    return false;
}

// A test another editor left unsaved when it died: offered back, newest
// first; with `path` only that file's.
bool EditorWindow::OfferDrafts(const QString& path)
{
    // Stays empty when no path was given, and then no draft is passed over by its key.
    const QString wanted = path.isEmpty() ? QString() : KeyForFile(path);
    for (const Draft& draft : autosave_.Orphans()) {
        if (!wanted.isEmpty() && draft.key != wanted)
            continue;
        Test test;
        try {
            test = autosave_.ReadDraft(draft.key);
        } catch (const Exception&) {
            // A copy that cannot be read has nothing to offer, so it is removed and the search
            // goes on.
            autosave_.Remove(draft.key);
            continue;
        }
        QMessageBox box(
            QMessageBox::Question, kProgramTitle,
            QStringLiteral("Тест «%1» (%2) остался несохранённым: редактор закрылся, не сохранив "
                           "изменения от %3. Вернуть их?")
                .arg(test.title,
                     draft.source.isEmpty() ? QStringLiteral("новый, ещё не сохранён")
                                            : QStringLiteral("файл «%1»").arg(draft.source),
                     QLocale(QLocale::Russian).toString(draft.written, QLocale::ShortFormat)),
            QMessageBox::NoButton, this);
        QPushButton* back = box.addButton(QStringLiteral("&Вернуть"), QMessageBox::AcceptRole);
        QPushButton* drop = box.addButton(QStringLiteral("&Удалить"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("&Позже"), QMessageBox::RejectRole);
        box.setDefaultButton(back);
        box.exec();
        if (box.clickedButton() == drop) {
            autosave_.Remove(draft.key);
            continue;
        }
        // The lock is asked for only once the teacher has chosen to bring the test back. Putting
        // it off, or finding it locked, leaves the copy on disk and goes on to the next one.
        if (box.clickedButton() != back || !TakeLock(draft.key, test.title))
            continue;
        document_.SetPath(draft.source);
        // Passed false, as after an import, while a new or an opened test passes true: what was
        // brought back differs from what its file holds.
        document_.Reset(test, false);
        return true;
    }
    return false;
}

// Unsaved copies come first, because opening the file straight away would show the older text.
// False means only that the file at the path could not be opened; a question that is not found is
// told, and the window still starts.
bool EditorWindow::Start(const QString& path, const QString& questionId)
{
    if (!OfferDrafts(path)) {
        if (path.isEmpty()) {
            // The leading :: is needed, since inside the class NewTest means the menu's slot.
            const Test test = ::NewTest();
            TakeLock(KeyForNewTest(test.id), test.title);
            document_.SetPath({});
            document_.Reset(test, true);
        } else if (!Open(path)) {
            return false;
        }
    }
    if (!questionId.isEmpty() && !ChooseQuestion(questionId))
        Refuse(QStringLiteral("В тесте «%1» нет вопроса с id «%2».")
                   .arg(document_.test().title, questionId));
    return true;
}

// Whatever can fail, the reading, the missing answers or the lock, comes before SetPath, so a
// false result leaves the document as it was.
bool EditorWindow::Open(const QString& path)
{
    Test test;
    try {
        test = ReadTestFile(path);
    } catch (const Exception& error) {
        Refuse(QString::fromUtf8(error.what()));
        return false;
    }
    if (test.withoutKey) {
        Refuse(QStringLiteral("«%1» — копия для учеников, без ответов: её не редактируют. "
                              "Откройте файл теста с ответами.")
                   .arg(path));
        return false;
    }
    if (!TakeLock(KeyForFile(path), path))
        return false;
    // Made absolute, since SaveAs compares the path with an absolute one to see whether the name
    // has changed.
    document_.SetPath(QFileInfo(path).absoluteFilePath());
    document_.Reset(test, true);
    Say(QStringLiteral("Открыт «%1»").arg(path));
    return true;
}

// True means that the present test may be let go. Each slot that replaces the test asks this
// first, and so does closing the window.
bool EditorWindow::AskToSave()
{
    if (!document_.modified())
        return true;
    const auto answer = QMessageBox::question(
        this, kProgramTitle,
        QStringLiteral("Сохранить изменения в тесте «%1»?").arg(document_.test().title),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Discard) {
        // Changes given up on purpose must not be offered again by OfferDrafts at a later start.
        autosave_.Discard();
        return true;
    }
    // Save only starts a worker. Once that has finished, its signal still waits in the event
    // queue, and processEvents brings it to SavedOne, which marks the document saved. Without that
    // call modified() would still be true after a good save.
    Save();
    saving_.waitForFinished();
    QApplication::processEvents();
    // Still modified after a cancelled file dialog or a failed write, so in both cases the caller
    // stops and no changes are lost.
    return !document_.modified();
}

void EditorWindow::NewTest()
{
    if (!AskToSave())
        return;
    const Test test = ::NewTest();
    // Asked for before the document is touched, under a key made from the new test's id, as there
    // is no file to name it by.
    if (!TakeLock(KeyForNewTest(test.id), test.title))
        return;
    document_.SetPath({});
    document_.Reset(test, true);
}

void EditorWindow::OpenChosen()
{
    if (!AskToSave())
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Открыть тест"), QString(), kTestFilter);
    if (!path.isEmpty())
        Open(path);
}

void EditorWindow::Save()
{
    if (document_.path().isEmpty())
        return SaveAs();
    SaveTo(document_.path());
}

void EditorWindow::SaveAs()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить тест"),
                                                PublishedName(document_.test(), document_.path()),
                                                kTestFilter);
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".ztest"), Qt::CaseInsensitive))
        path += QStringLiteral(".ztest");
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Saving under the same name keeps the lock and the unsaved copy already held.
    if (absolute != document_.path()) {
        // Taken before TakeLock, after which the key is that of the new file.
        const QString before = autosave_.key();
        if (!TakeLock(KeyForFile(absolute), absolute))
            return;
        // The unsaved copy goes with the test to its new name.
        autosave_.Remove(before);
        // Set before the save starts, because SavedOne marks the document saved only if the path
        // written is still the document's own.
        document_.SetPath(absolute);
        autosave_.Write(document_.test(), absolute);
    }
    SaveTo(absolute);
}

void EditorWindow::SaveTo(const QString& path)
{
    // A second save would replace savingPath_ and savingIndex_ while the first still needs them.
    if (saving_.isRunning()) {
        Say(QStringLiteral("Тест ещё сохраняется, подождите."));
        return;
    }
    savingPath_ = path;
    // Remembers which state is being written. If the save starts at index 7 and an edit moves the
    // stack to 8 before it ends, MarkSaved(7) leaves the document modified, as the file lacks that
    // edit.
    savingIndex_ = document_.undoStack().index();
    Say(QStringLiteral("Сохранение…"));
    // The arguments are copied for the worker, so edits made during the save do not reach the test
    // being written.
    saving_.setFuture(QtConcurrent::run(&SaveFile, document_.test(), path));
}

void EditorWindow::SavedOne()
{
    const QString failure = saving_.result();
    if (failure.isEmpty()) {
        // If the document has moved to another path meanwhile, the file just written is not its
        // own, and it stays modified.
        if (savingPath_ == document_.path())
            document_.MarkSaved(savingIndex_);
        // Edits made during the save are in no file yet, so their unsaved copy is kept.
        if (!document_.modified())
            autosave_.Discard();
        Say(QStringLiteral("Тест сохранён в «%1»").arg(savingPath_));
    } else {
        Say(QStringLiteral("Тест не сохранён"));
        Refuse(QStringLiteral("Тест не сохранён.\n") + failure);
    }
    UpdateTitle();
    // Comes last, when the saved mark and the title are settled; after a failure this is once the
    // message has been closed. An empty string means success.
    emit saved(failure);
}

void EditorWindow::ImportChosen()
{
    if (!AskToSave())
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Импорт вопросов"), QString(),
        QStringLiteral("GIFT, Moodle XML, Aiken (*.gift *.txt *.xml);;Все файлы (*)"));
    if (!path.isEmpty())
        ImportFrom(path);
}

void EditorWindow::ImportFrom(const QString& path)
{
    Imported imported;
    try {
        // The empty format leaves it to ImportSource to tell the format from the content.
        imported = ImportSource(path, {});
    } catch (const Exception& error) {
        return Refuse(QString::fromUtf8(error.what()));
    }
    const int count = int(imported.test.questions.size());
    // The losses are shown before the present test is replaced. The dialog is a temporary object,
    // and exec() holds the statement until it is closed.
    NotesDialog(QStringLiteral("Импорт вопросов"),
                count == 0
                    ? QStringLiteral("В «%1» нет ни одного вопроса, который можно "
                                     "перенести.")
                          .arg(path)
                    : QStringLiteral("Перенесено вопросов: %1 из «%2».").arg(count).arg(path),
                imported.notes, this)
        .exec();
    if (count == 0 || !TakeLock(KeyForNewTest(imported.test.id), imported.test.title))
        return;
    // An imported test has no file of its own, so the first save asks for a name and does not
    // write over the source.
    document_.SetPath({});
    document_.Reset(imported.test, false);
}

void EditorWindow::ExportChosen()
{
    const QStringList kinds{QStringLiteral("GIFT"), QStringLiteral("Moodle XML"),
                            QStringLiteral("Aiken")};
    bool ok = false;
    const QString kind = QInputDialog::getItem(this, QStringLiteral("Экспорт вопросов"),
                                               QStringLiteral("&Формат:"), kinds, 0, false, &ok);
    if (!ok)
        return;
    // The choice cannot be typed in, so what is neither of the first two is Aiken.
    const QString format = kind == kinds[0]   ? QStringLiteral("gift")
                           : kind == kinds[1] ? QStringLiteral("moodle")
                                              : QStringLiteral("aiken");
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт вопросов"));
    if (!path.isEmpty())
        ExportTo(path, format);
}

void EditorWindow::ExportTo(const QString& path, const QString& format)
{
    try {
        // Takes the test as it stands in the window, unsaved changes included.
        const Exported exported = ExportTest(document_.test(), format);
        // With no question written the file is not touched, but the dialog still opens, as its
        // notes tell why.
        if (exported.written > 0)
            WriteFileAtomically(path, exported.bytes);
        NotesDialog(
            QStringLiteral("Экспорт вопросов"),
            exported.written == 0
                ? QStringLiteral("Ни один вопрос не записан; файл «%1» не создан.").arg(path)
                : QStringLiteral("Записано вопросов: %1 из %2 в «%3».")
                      .arg(exported.written)
                      .arg(document_.test().questions.size())
                      .arg(path),
            exported.notes, this)
            .exec();
    } catch (const Exception& error) {
        Refuse(QString::fromUtf8(error.what()));
    }
}

void EditorWindow::Publish()
{
    // The list of problems may lag behind the last edits by the timer's delay and the check's own
    // time, so the decision to publish needs a fresh check.
    CheckNow();
    if (checks_->hasErrors())
        return Refuse(QStringLiteral("Тест не опубликован: в нём есть ошибки. Они перечислены в "
                                     "списке проверки; исправьте их и опубликуйте снова."));
    const QString folder = ClassTestsFolder(settingsPath_);
    if (folder.isEmpty())
        return Refuse(QStringLiteral("Папка класса не настроена: укажите class_folder или "
                                     "tests_folder в «%1».")
                          .arg(settingsPath_));
    QMessageBox box(QMessageBox::Question, kProgramTitle,
                    QStringLiteral("Опубликовать тест «%1» в папке тестов класса «%2»?")
                        .arg(document_.test().title, folder),
                    QMessageBox::NoButton, this);
    QPushButton* whole = box.addButton(QStringLiteral("Тест с &ответами"), QMessageBox::AcceptRole);
    QPushButton* copy =
        box.addButton(QStringLiteral("&Копия для учеников без ответов"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Enter picks the copy without answers, so putting the answers into the class's folder takes a
    // deliberate choice.
    box.setDefaultButton(copy);
    box.exec();
    // Closing the box by any other way than the two publishing buttons counts as a refusal.
    if (box.clickedButton() != whole && box.clickedButton() != copy)
        return;
    try {
        const QString path = PublishTest(document_.test(), box.clickedButton() == copy, folder,
                                         PublishedName(document_.test(), document_.path()));
        Say(QStringLiteral("Тест опубликован: «%1»").arg(path));
        QMessageBox::information(this, kProgramTitle,
                                 QStringLiteral("Тест записан в «%1».").arg(path));
    } catch (const Exception& error) {
        Refuse(QStringLiteral("Тест не опубликован.\n") + QString::fromUtf8(error.what()));
    }
}

void EditorWindow::PrintVariants()
{
    PaperPictures pictures;
    // Goes through Picture, so images the editor has already shown come from the cache and are not
    // decoded again.
    for (const auto& [name, bytes] : document_.test().pictures)
        pictures[name] = Picture(name);
    PaperDialog(document_.test(), std::move(pictures), this).exec();
}

void EditorWindow::EditSettings()
{
    // The dialog is given the present values and its own are read back only when accepted, so
    // cancelling leaves the document and its undo stack alone.
    SettingsDialog dialog(document_.test().title, document_.test().settings, this);
    if (dialog.exec() == QDialog::Accepted)
        document_.EditSettings(dialog.title(), dialog.settings());
}

void EditorWindow::EditGroups()
{
    GroupsDialog dialog(document_.test().groups, this);
    if (dialog.exec() == QDialog::Accepted)
        document_.EditGroups(dialog.groups());
}

void EditorWindow::AddQuestion()
{
    const QString id = document_.AddQuestion(QuestionType::SingleChoice, list_->ChosenId());
    ChooseQuestion(id);
    // A new question starts as a single choice, and the focus lands on its type so that it can be
    // changed at once.
    editor_->type()->setFocus();
}

void EditorWindow::DuplicateQuestion()
{
    const QString id = document_.DuplicateQuestion(list_->ChosenId());
    if (!id.isEmpty())
        ChooseQuestion(id);
}

void EditorWindow::RemoveQuestion()
{
    const QString id = list_->ChosenId();
    const int index = document_.IndexOf(id);
    if (index < 0)
        return;
    document_.RemoveQuestion(id);
    const auto& questions = document_.test().questions;
    // After the removal the old index points at the question that followed. Removing index 4 of
    // five leaves four, and min(4, 3) chooses the new last one. In an empty test there is nothing
    // to choose.
    if (!questions.empty())
        ChooseQuestion(questions[std::size_t(std::min(index, int(questions.size()) - 1))].id);
    Say(QStringLiteral("Вопрос удалён; Ctrl+Z вернёт его"));
}

void EditorWindow::MoveUp()
{
    const QString id = list_->ChosenId();
    // The new place is not checked here: for the first question it is -1, and keeping it in range
    // is left to MoveQuestion. The question is then chosen by its id, so the choice moves with it.
    document_.MoveQuestion(id, document_.IndexOf(id) - 1);
    ChooseQuestion(id);
}

void EditorWindow::MoveDown()
{
    const QString id = list_->ChosenId();
    document_.MoveQuestion(id, document_.IndexOf(id) + 1);
    ChooseQuestion(id);
}

void EditorWindow::EditText()
{
    if (!editor_->questionId().isEmpty())
        editor_->text()->setFocus();
}

void EditorWindow::ShowPreview()
{
    auto test = std::make_shared<Test>(document_.test());
    // A fresh random number each time, so opening the preview again can draw other questions or
    // another order.
    std::vector<AskedItem> items = DrawRun(*test, QRandomGenerator::global()->generate64());
    // Tested before the old preview is closed, so a refusal leaves that one open.
    if (items.empty())
        return Refuse(QStringLiteral("В тесте нет вопросов, которые ученик увидит."));
    if (preview_)
        preview_->close();
    // Copied before items is moved into the window, since the scoring at the end needs the same
    // questions in the same order.
    const std::vector<AskedItem> asked = items;
    // Made without a parent, so it is a window of its own; closing it deletes it, and the
    // destructor deals with one still open.
    auto* window = new TestRunWindow(*test, {std::move(items), {}, 0}, QStringLiteral("просмотр"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The window shows the test as it was when it opened; the connection
    // keeps that copy until the window is gone.
    connect(window, &TestRunWindow::finished, window, [window, test, asked] {
        // The score is worked out from the kept copy of the test, so edits made since the preview
        // opened do not change it.
        const RunOutcome outcome = ScoreRun(*test, asked, window->responses());
        window->ShowOutcome(QStringLiteral("Результат: %1 %, оценка %2. Это просмотр: результат "
                                           "не сохраняется.")
                                .arg(outcome.percent)
                                .arg(outcome.grade));
    });
    window->OfferKeySwitch();
    preview_ = window;
    window->show();
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    if (!AskToSave()) {
        event->ignore();
        return;
    }
    // A save may be running even when there was nothing to ask about, so it is waited for before
    // the window goes.
    saving_.waitForFinished();
    if (!document_.modified())
        autosave_.Discard();
    // Comes after Discard, so that work on the unsaved copy is over before the window closes.
    autosave_.WaitForIdle(-1);
    // An open preview would count as a visible window and keep the program running after the
    // editor has closed.
    if (preview_)
        preview_->close();
    event->accept();
}
