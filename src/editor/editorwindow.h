#pragma once
// «Зачёт: редактор тестов»: the list of the test's questions beside the
// editor of the chosen one, the menus of the file, the edits, the test
// (settings, groups, the pupil's preview) and publishing for the class.
// Saving runs off the window's thread, so the window answers while a large
// test is written; every change is also kept at once in the autosave.
#include <QFutureWatcher>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <map>
#include <optional>

#include "editor/autosave.h"
#include "editor/pictureintake.h"
#include "editor/testdocument.h"
#include "testfile/testcheck.h"
#include "testrun/testrunwindow.h"

class CheckList;
class QAction;
class QLabel;
class QuestionEditor;
class QuestionList;

class EditorWindow : public QMainWindow {
    Q_OBJECT

public:
    // `settingsPath`: the classroom settings, for the class's tests folder;
    // `autosaveFolder`: where the unsaved edits are kept.
    EditorWindow(QString settingsPath, const QString& autosaveFolder, QWidget* parent = nullptr);
    ~EditorWindow() override;

    // Offers back what an editor that died left unsaved, then opens `path`
    // (or a new test) and chooses the question `questionId`. False when the
    // test cannot be opened; the reason was shown.
    bool Start(const QString& path, const QString& questionId);

    TestDocument& document() { return document_; }
    Autosave& autosave() { return autosave_; }
    QuestionList* questionList() const { return list_; }
    QuestionEditor* questionEditor() const { return editor_; }
    CheckList* checkList() const { return checks_; }
    // Checks the test now rather than when the teacher pauses.
    void CheckNow();
    bool checking() const { return checking_.isRunning() || checkTimer_.isActive(); }
    TestRunWindow* preview() const { return preview_; }

    // Opens a test file; false (the reason shown) when it cannot be.
    bool Open(const QString& path);
    // Saves into `path` off the window's thread; `done` follows with the
    // reason it failed (empty when it went through).
    void SaveTo(const QString& path);
    bool saving() const { return saving_.isRunning(); }
    // Chooses the question with `id`; false when the test has none.
    bool ChooseQuestion(const QString& id);
    void ShowPreview();
    // The menu's import and export once the file is chosen: what could not
    // be carried over is listed in a box.
    void ImportFrom(const QString& path);
    void ExportTo(const QString& path, const QString& format);

signals:
    void saved(const QString& failure);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    QAction* AddAction(QMenu* menu, const QString& title, const QKeySequence& keys,
                       void (EditorWindow::*slot)());
    void Changed();
    void StartCheck();
    void ShowProblems(const std::vector<TestProblem>& problems);
    void ShowChosen();
    void DescribeChosen();
    void UpdateTitle();
    void Say(const QString& text);
    void Refuse(const QString& text);
    bool TakeLock(const QString& key, const QString& what);
    bool OfferDrafts(const QString& path);
    bool AskToSave();
    void NewTest();
    void OpenChosen();
    void Save();
    void SaveAs();
    void SavedOne();
    void ImportChosen();
    void ExportChosen();
    void Publish();
    void PrintVariants();
    void EditSettings();
    void EditGroups();
    void AddQuestion();
    void DuplicateQuestion();
    void RemoveQuestion();
    void MoveUp();
    void MoveDown();
    void EditText();
    QImage Picture(const QString& name);
    QString TakePicture(const IncomingPicture& picture);
    void QuestionEdited(const Question& question, const QString& field);

    QString settingsPath_;
    TestDocument document_;
    Autosave autosave_;
    QuestionList* list_ = nullptr;
    QuestionEditor* editor_ = nullptr;
    CheckList* checks_ = nullptr;
    // The checks run when the teacher pauses, not at every key, and off
    // the window's thread: a thousand questions take tens of milliseconds.
    QTimer checkTimer_;
    QFutureWatcher<std::vector<TestProblem>> checking_;
    bool checkAgain_ = false;
    QLabel* status_ = nullptr;
    QFutureWatcher<QString> saving_;
    QString savingPath_;
    int savingIndex_ = 0;
    bool structureChanged_ = true;
    std::map<QString, std::pair<QByteArray, QImage>> decoded_;
    std::optional<std::pair<QString, QByteArray>> pendingPicture_;
    std::vector<TestProblem> problems_;
    QPointer<TestRunWindow> preview_;
};
