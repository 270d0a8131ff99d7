/*
 * Puts a results log or a class folder on view, filters and sorts it, sums up and charts the
 * entries that count, and exports or prints them. A path goes through openSource() to the loader,
 * whose signals end in showReading() or showFailure(). Filters, switches and row changes all lead
 * to refreshSummary(), which brings text, chart and title up to date together. The switches for
 * last attempts and marked entries change what is counted, not which rows the table shows. Key
 * files and the question view's records are read on helper threads, which are given copies or
 * shared data instead of the window.
 */
#include "results/resultswindow.h"

#include <QCryptographicHash>
#include <QInputDialog>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <map>
#include <utility>

#include "startup/commandline.h"
#include "saving/deliveryname.h"
#include "core/classresults/csvexport.h"
#include "core/classresults/guide.h"
#include "core/classresults/report.h"
#include "core/classresults/statistics.h"
#include "reading/resultsloader.h"
#include "results/exporter.h"
#include "results/keyboardorder.h"
#include "results/questionview.h"
#include "reading/resultsmodel.h"
#include "reading/seenindex.h"
#include "results/resultsproxy.h"
#include "results/runview.h"
#include "results/scorechart.h"
#include "results/tablefit.h"
#include "reading/runmatch.h"
#include "testresults/publishedkeys.h"

namespace {

constexpr int kRecentCount = 8;
// Columns are sized to the texts of this many rows, not of all.
constexpr int kSizingSample = 200;
const QString kRecentKey = QStringLiteral("recent");
// What the exported files are called at first.
const QString kExportName = QStringLiteral("результаты");

// Where the title the teacher gave a class is kept: one per source.
QString ClassTitleKey(const QString& source)
{
    // The first 16 hex digits of the digest, 64 bits, stand for the path: its slashes would
    // otherwise split the key into nested settings groups. The key follows the path's exact text,
    // so a class folder moved elsewhere starts without a title.
    const QByteArray digest =
        QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("classTitles/%1").arg(QLatin1String(digest));
}

// A line edit takes some of the menu's shortcuts for itself (Ctrl+E moves
// to the end of the line): these go to the menu whatever has the focus.
class MenuShortcutsFirst : public QObject {
public:
    MenuShortcutsFirst(QMenuBar* menus, QObject* parent) : QObject(parent), menus_(menus) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride &&
            IsMenuShortcut(static_cast<QKeyEvent*>(event))) {
            // Qt asks the focused widget first whether it wants the key for itself. Returning true
            // keeps the question from the line edit, and leaving the event ignored answers no, so
            // the key goes on to the menu as a shortcut.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool IsMenuShortcut(const QKeyEvent* key) const
    {
        const QKeySequence pressed(key->keyCombination());
        // Looked up afresh at each key, so actions added to the menus later are found too, and
        // those in submenus with them. A disabled action does not match, which leaves its key to
        // the field.
        const QList<QAction*> actions = menus_->findChildren<QAction*>();
        return std::any_of(actions.begin(), actions.end(), [&pressed](const QAction* action) {
            return action->isEnabled() && action->shortcuts().contains(pressed);
        });
    }

    QMenuBar* menus_;
};

// "Файл …": a delivered file's name also tells whose it is and of which
// test, which the damaged entry itself may no longer say.
QString FileText(const QString& file)
{
    const std::optional<DeliveryName> name =
        ParseDeliveryName(QFileInfo(file).fileName().toStdString());
    // A name that does not parse as a delivery is shown as it stands, with no user, test or
    // computer.
    if (!name)
        return QStringLiteral("Файл %1").arg(file);
    // The test as the table's column names it.
    ResultRow named;
    named.testCode = name->testCode;
    named.teacherTest = QString::fromStdString(name->teacherTest);
    // One arg() call fills all four places in a single pass, so a file name that itself holds "%2"
    // is not filled in again.
    return QStringLiteral("Файл %1 (пользователь %2, %3, компьютер %4)")
        .arg(file, QString::fromStdString(name->user), CellText(named, Column::Test),
             QString::fromStdString(name->computer));
}

QString DamageText(const DamagedBlock& block)
{
    QString where = block.file.isEmpty() ? QString() : FileText(block.file);
    if (block.firstLine > 0) {
        const QString lines =
            block.firstLine == block.lastLine
                ? QStringLiteral("строка %1").arg(block.firstLine)
                : QStringLiteral("строки %1–%2").arg(block.firstLine).arg(block.lastLine);
        where = where.isEmpty() ? lines.at(0).toUpper() + lines.mid(1)
                                : where + QStringLiteral(", ") + lines;
    }
    QString text = where + QStringLiteral(": ") + block.reason;
    if (!block.excerpt.isEmpty())
        text += QStringLiteral(" — «%1»").arg(block.excerpt);
    return text;
}

} // namespace

// Members are initialised in the order the class declares them, so loader_ has to be declared
// before model_, which is the loader's own table. The scoring is shared because the reading step
// below holds on to it as well.
ResultsWindow::ResultsWindow(QString classroomSettings, QWidget* parent)
    : QMainWindow(parent), scoring_(std::make_shared<TeacherScoring>(std::move(classroomSettings),
                                                                     PublishedKeysFolder())),
      keyReader_(new QFutureWatcher<KeyRead>(this)),
      loader_(new ResultsLoader(TeachersSeenIndex(), this)), model_(loader_->table()),
      proxy_(new ResultsProxyModel(this))
{
    // The step captures its own share of the scoring and not the window, so it stays usable for a
    // reading that outlasts the window. The stop flag is handed on for the scoring to watch.
    loader_->setReadingStep([scoring = scoring_](ResultsReading& reading, const QString& source,
                                                 const std::atomic<bool>* stop) {
        scoring->score(reading, source, stop);
    });
    connect(keyReader_, &QFutureWatcher<KeyRead>::finished, this, &ResultsWindow::judgeTeacherTest);
    // At every start, whatever is opened: an older version left it open to all.
    KeepToTeacher(TeachersSeenIndex());
    // Must come before buildLayout(): turning on the table's sorting calls the proxy's sort(),
    // which asks the source table for its columns.
    proxy_->setSourceModel(model_);
    connect(proxy_, &ResultsProxyModel::sortWanted, loader_, &ResultsLoader::sortBy);
    connect(loader_, &ResultsLoader::ranksArrived, proxy_, [this] { proxy_->sortWhenRanked(); });
    buildMenus();
    buildLayout();
    setAcceptDrops(true);
    resize(900, 640);
    // Made after both build calls, since findChildren() below finds only the line edits that exist
    // by then. A field added to the window later needs the filter installed on it separately.
    auto* shortcutsFirst = new MenuShortcutsFirst(menuBar(), this);
    // The name filter and the date boxes' own line edits.
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        field->installEventFilter(shortcutsFirst);
    }
    refreshTitle();

    connect(loader_, &ResultsLoader::readingStarted, this, [this] {
        showStatus(QStringLiteral("Чтение %1…").arg(QuotedPath(loader_->source())));
    });
    connect(loader_, &ResultsLoader::readingArrived, this, &ResultsWindow::showReading);
    connect(loader_, &ResultsLoader::readingFailed, this, &ResultsWindow::showFailure);
    // A reset drops the view's selection, so it is noted by file and line while the old rows can
    // still be read. Inserted rows need none of this, because the selection model follows them.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
            &ResultsWindow::rememberSelection);
    // The proxy connected itself to the model in setSourceModel() above, and slots run in the
    // order of connection. The proxy and the view have therefore been reset before the selection
    // is put back; connected earlier, it would be lost again.
    connect(model_, &QAbstractItemModel::modelReset, this, &ResultsWindow::restoreSelection);
    // The summary follows whatever is shown; one refresh per burst of changes.
    summaryTimer_ = new QTimer(this);
    summaryTimer_->setSingleShot(true);
    // With an interval of 0 the timer fires once the event loop is reached, and each further
    // start() only begins it anew. A filter change that removes 40 separate ranges of rows sends
    // 40 signals but leads to one refresh.
    summaryTimer_->setInterval(0);
    connect(summaryTimer_, &QTimer::timeout, this, &ResultsWindow::refreshSummary);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(proxy_, signal, summaryTimer_, qOverload<>(&QTimer::start));
    }
    connect(proxy_, &QAbstractItemModel::modelReset, summaryTimer_, qOverload<>(&QTimer::start));
    connect(proxy_, &QAbstractItemModel::dataChanged, summaryTimer_, qOverload<>(&QTimer::start));
}

QString ResultsWindow::source() const { return loader_->source(); }

bool ResultsWindow::stopReading(int waitMs) { return loader_->stop(waitMs); }

void ResultsWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->addAction(QStringLiteral("&Открыть журнал…"), QKeySequence::Open, this,
                    &ResultsWindow::chooseFile);
    file->addAction(QStringLiteral("Открыть &папку класса…"), this, &ResultsWindow::chooseFolder);
    recentMenu_ = file->addMenu(QStringLiteral("&Недавние"));
    rebuildRecentMenu();
    file->addSeparator();
    file->addAction(QStringLiteral("&Экспорт в CSV…"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                    &ResultsWindow::askExportCsv);
    file->addAction(QStringLiteral("Сохранить в P&DF…"), this, &ResultsWindow::askSavePdf);
    file->addAction(QStringLiteral("Пе&чать…"), QKeySequence::Print, this,
                    &ResultsWindow::askPrint);
    QMenu* sheets = file->addMenu(QStringLiteral("Листы &учеников"));
    sheets->addAction(QStringLiteral("Выбранного ученика: &печать…"), this,
                      [this] { askPupilSheets(PupilSheets::Selected, false); });
    sheets->addAction(QStringLiteral("Выбранного ученика в &PDF…"), this,
                      [this] { askPupilSheets(PupilSheets::Selected, true); });
    sheets->addAction(QStringLiteral("&Всех показанных: печать…"), this,
                      [this] { askPupilSheets(PupilSheets::AllShown, false); });
    sheets->addAction(QStringLiteral("Всех показанных в P&DF…"), this,
                      [this] { askPupilSheets(PupilSheets::AllShown, true); });
    file->addAction(QStringLiteral("Название &класса…"), this, &ResultsWindow::askClassTitle);
    file->addSeparator();
    file->addAction(QStringLiteral("В&ыход"), QKeySequence::Quit, this, &QWidget::close);
    QMenu* analysis = menuBar()->addMenu(QStringLiteral("&Анализ"));
    analysis->addAction(QStringLiteral("&Вопросы теста…"), QKeySequence(Qt::CTRL | Qt::Key_T), this,
                        &ResultsWindow::showQuestions);
    // The current row may be none, for instance before anything is clicked; showRun() answers that
    // with a line in the status bar.
    analysis->addAction(QStringLiteral("&Ход теста ученика…"), this,
                        [this] { showRun(table_->currentIndex()); });
    analysis->addAction(QStringLiteral("&Файл теста учителя…"), this,
                        &ResultsWindow::chooseTeacherTest);
    analysis->addSeparator();
    leaveMarkedOut_ = analysis->addAction(QStringLiteral("Не учитывать записи с &отметками"));
    leaveMarkedOut_->setCheckable(true);
    // Enabled by showReading() for a class folder only. A tick set there stays when a plain log is
    // opened next, so whoever reads the switch also asks model_->classFolder().
    leaveMarkedOut_->setEnabled(false);
    leaveMarkedOut_->setToolTip(
        QStringLiteral("В сводке, на диаграмме и в вопросах теста не учитывать записи папки "
                       "класса с отметками: сдано от имени другого пользователя, изменено после "
                       "сдачи, тест начинали заново, повторное сохранение, дата в записи не "
                       "совпадает с датой сохранения, ответы в записи хода не совпадают с "
                       "результатом"));
    // A tick leaves the table's rows as they are, so the summary is refreshed without filtering
    // anew.
    connect(leaveMarkedOut_, &QAction::toggled, this, &ResultsWindow::refreshSummary);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Справка"));
    help->addAction(QStringLiteral("&Как читать результаты"), QKeySequence::HelpContents, this,
                    [this] {
                        QMessageBox::information(this, QStringLiteral("Как читать результаты"),
                                                 ResultsGuideText());
                    });
    help->addAction(QStringLiteral("&О программе"), this, [this] {
        QMessageBox::about(
            this, QStringLiteral("О программе"),
            QStringLiteral("Зачёт: результаты\n%1").arg(VersionText(ResultsProgram()).trimmed()));
    });
}

QWidget* ResultsWindow::buildFilterBar()
{
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    nameFilter_ = new QLineEdit;
    nameFilter_->setPlaceholderText(QStringLiteral("часть имени или логина"));
    // The clear button shows only over text, and its icon comes from the
    // icon theme, whose look-up costs more than the rest of the window's
    // start-up: it is asked for at the first text instead.
    connect(
        nameFilter_, &QLineEdit::textChanged, nameFilter_,
        [this] { nameFilter_->setClearButtonEnabled(true); }, Qt::SingleShotConnection);
    auto* nameLabel = new QLabel(QStringLiteral("&Имя:"));
    nameLabel->setBuddy(nameFilter_);
    testFilter_ = new QComboBox;
    testFilter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Added without data: applyFilter() and refreshTestChoices() take an invalid currentData() to
    // mean every test.
    testFilter_->addItem(QStringLiteral("все тесты"));
    auto* testLabel = new QLabel(QStringLiteral("&Тест:"));
    testLabel->setBuddy(testFilter_);
    fromOn_ = new QCheckBox(QStringLiteral("&с"));
    toOn_ = new QCheckBox(QStringLiteral("п&о"));
    from_ = new QDateEdit(QDate::currentDate().addMonths(-1));
    to_ = new QDateEdit(QDate::currentDate());
    for (QDateEdit* edit : {from_, to_}) {
        edit->setCalendarPopup(true);
        // Matches the unticked boxes beside them. The connections to setEnabled below keep each
        // date box in step with its tick.
        edit->setEnabled(false);
    }
    dateOf_ = new QComboBox;
    // The enum value travels as the item's data, and applyFilter() casts it back, so the items may
    // be reordered or reworded freely. The reset button, though, goes to index 0 and counts on
    // this one being first.
    dateOf_->addItem(QStringLiteral("в записи"), int(FilterDate::Typed));
    dateOf_->addItem(QStringLiteral("сдачи"), int(FilterDate::HandedIn));
    dateOf_->setToolTip(QStringLiteral("Дата, которую ученик ввёл в записи, или дата сдачи "
                                       "(столбец «Сдано», в папке класса)"));
    auto* dateLabel = new QLabel(QStringLiteral("Д&ата:"));
    dateLabel->setBuddy(dateOf_);
    auto* reset = new QPushButton(QStringLiteral("&Сбросить"));
    layout->addWidget(nameLabel);
    layout->addWidget(nameFilter_, 1);
    layout->addSpacing(12);
    layout->addWidget(testLabel);
    layout->addWidget(testFilter_);
    layout->addSpacing(12);
    layout->addWidget(dateLabel);
    layout->addWidget(dateOf_);
    layout->addWidget(fromOn_);
    layout->addWidget(from_);
    layout->addWidget(toOn_);
    layout->addWidget(to_);
    layout->addWidget(reset);

    // Connected only after the boxes are filled: adding the first item changes the current index,
    // and applyFilter() reads the whole bar and then the summary's widgets, which are not made yet
    // at this point.
    connect(nameFilter_, &QLineEdit::textChanged, this, &ResultsWindow::applyFilter);
    connect(testFilter_, &QComboBox::currentIndexChanged, this, &ResultsWindow::applyFilter);
    connect(dateOf_, &QComboBox::currentIndexChanged, this, &ResultsWindow::applyFilter);
    connect(fromOn_, &QCheckBox::toggled, from_, &QWidget::setEnabled);
    connect(toOn_, &QCheckBox::toggled, to_, &QWidget::setEnabled);
    for (QCheckBox* box : {fromOn_, toOn_})
        connect(box, &QCheckBox::toggled, this, &ResultsWindow::applyFilter);
    for (QDateEdit* edit : {from_, to_})
        connect(edit, &QDateEdit::dateChanged, this, &ResultsWindow::applyFilter);
    // Each field that really changes applies the filter through its own signal, and one already at
    // its default sends none. The two dates keep their values, which no longer matter once their
    // boxes are unticked.
    connect(reset, &QPushButton::clicked, this, [this] {
        nameFilter_->clear();
        testFilter_->setCurrentIndex(0);
        dateOf_->setCurrentIndex(0);
        fromOn_->setChecked(false);
        toOn_->setChecked(false);
    });
    return bar;
}

QWidget* ResultsWindow::buildSummaryBar()
{
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    summary_ = new QLabel;
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A pupil who saves a test twice would otherwise count twice.
    lastAttemptsOnly_ = new QCheckBox(QStringLiteral("С&читать только последнюю попытку"));
    lastAttemptsOnly_->setToolTip(
        QStringLiteral("В сводке и на диаграмме учитывать из попыток одного ученика по "
                       "одному тесту только последнюю (в папке класса)"));
    lastAttemptsOnly_->setChecked(true);
    lastAttemptsOnly_->setEnabled(false);
    // Connected after the tick is set: refreshSummary() uses summaryTimer_, which the constructor
    // makes only once the layout is built.
    connect(lastAttemptsOnly_, &QCheckBox::toggled, this, &ResultsWindow::refreshSummary);
    layout->addWidget(summary_, 1);
    layout->addWidget(lastAttemptsOnly_, 0, Qt::AlignTop);
    return bar;
}

void ResultsWindow::buildLayout()
{
    table_ = new QTableView;
    table_->setModel(proxy_);
    // Turning sorting on sorts at once by the header's present indicator, so the call that asks
    // for the log's own order has to follow it.
    table_->setSortingEnabled(true);
    table_->sortByColumn(-1, Qt::AscendingOrder); // the log's own order until a header is clicked
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setResizeContentsPrecision(kSizingSample);
    // One height for every row, taken from the font, so that no row has to be measured by its
    // contents.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // A pupil's row opens their run (double click or Enter).
    connect(table_, &QAbstractItemView::activated, this, &ResultsWindow::showRun);

    chart_ = new ScoreChart;
    damaged_ = new QListWidget;
    tabs_ = new QTabWidget;
    // The order of the tabs is relied on: refreshSummary() renames tab 0 and showDamaged() tab 1,
    // both by index.
    tabs_->addTab(chart_, QStringLiteral("Распределение результатов"));
    tabs_->addTab(damaged_, QStringLiteral("Повреждённые записи (0)"));

    // What the marks cannot tell this time, above everything else.
    trustBanner_ = new QLabel;
    trustBanner_->setWordWrap(true);
    trustBanner_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    trustBanner_->setFrameShape(QFrame::StyledPanel);
    trustBanner_->setAutoFillBackground(true);
    // Background and text are set together. With the background alone, a dark theme would leave
    // its light text on pale yellow.
    QPalette warning = trustBanner_->palette();
    warning.setColor(QPalette::Window, QColor(255, 236, 179));
    warning.setColor(QPalette::WindowText, Qt::black);
    trustBanner_->setPalette(warning);
    trustBanner_->setAccessibleName(QStringLiteral("Предупреждение о проверке записей"));
    trustBanner_->hide();

    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(trustBanner_);
    topLayout->addWidget(buildFilterBar());
    topLayout->addWidget(table_, 1);
    topLayout->addWidget(buildSummaryBar());

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(top);
    splitter->addWidget(tabs_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(splitter);
    setCentralWidget(central);

    status_ = new QLabel;
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(status_, 1);
    // Comes last because setTabOrder() needs its widgets in one window, and they are so only after
    // setCentralWidget().
    setKeyboardOrder();
}

// From the table to the summary below it, the switch beside that and the
// tabs; the filters come first, as they stand above.
void ResultsWindow::setKeyboardOrder()
{
    LetTabLeave(table_);
    StopTabAt(summary_);
    setTabOrder(table_, summary_);
    setTabOrder(summary_, lastAttemptsOnly_);
    setTabOrder(lastAttemptsOnly_, tabs_);
}

// ---- Reading ----

void ResultsWindow::openSource(const QString& path, bool asked)
{
    // Set before open(), so that a failure told of at once already finds it. It decides whether
    // showFailure() raises a message box or keeps to the status line.
    askedForSource_ = asked;
    // When the loader takes up the path, the damaged entries and the warning on view belong to the
    // source before it and are cleared without waiting for the new reading.
    if (loader_->open(path)) {
        showDamaged({});
        showTrustProblem({});
    }
    refreshTitle();
}

void ResultsWindow::showReading(const ArrivedReading& reading)
{
    // The request is answered. Should a later reading of the same source fail, that is told in the
    // status line, without a box nobody asked for.
    askedForSource_ = false;
    // Changed values can move rows even where column and direction are the same, hence the forced
    // sort. It does nothing while the table's ranks are of another column.
    proxy_->sortWhenRanked(reading.valuesChanged);
    // Columns are fitted at the first rows only, so widths the teacher sets by hand survive later
    // readings.
    if (reading.firstRows)
        fitColumns();
    lastAttemptsOnly_->setEnabled(reading.classFolder);
    leaveMarkedOut_->setEnabled(reading.classFolder);
    refreshTestChoices();
    showDamaged(reading.damaged);
    showTrustProblem(reading.trustProblem);
    showStatus(reading.notice.isEmpty() ? QuotedPath(source()) : reading.notice);
    // Only a source that was really read gets here, so a mistyped or missing path does not enter
    // the recent list.
    rememberRecent(source());
    refreshTitle();
    // Runs after the switches and the test choices are set, since both decide what is counted. The
    // signal comes last of all, when everything on view belongs to this reading.
    refreshSummary();
    emit readingShown();
}

void ResultsWindow::showFailure(const QString& error)
{
    // What was read before stays on view.
    const QString kept = model_->rowCount() > 0
                             ? QStringLiteral(". Показаны записи, прочитанные раньше")
                             : QString();
    showStatus(error + kept);
    // The flag is taken and cleared in one step, so one request gives at most one box. Failures of
    // readings that were not asked for are told in the status line alone.
    if (std::exchange(askedForSource_, false))
        QMessageBox::warning(this, QStringLiteral("Не удалось открыть"), error);
    refreshTitle();
    refreshSummary();
    emit readingShown();
}

void ResultsWindow::fitColumns()
{
    // A long name or many marks are elided, their full text in the tooltip;
    // the filter keeps the table's columns as they are.
    std::vector<int> flexible;
    const std::vector<Column>& shown = model_->columns();
    for (Column column : {Column::Name, Column::Marks}) {
        const auto at = std::find(shown.begin(), shown.end(), column);
        // A column that the present kind of source does not have is passed over. What is collected
        // are positions in the table, not Column values.
        if (at != shown.end())
            flexible.push_back(int(at - shown.begin()));
    }
    // The last argument is the width the window needs around the table: a window of 900 with a
    // table of 878 gives 22.
    FitWindowToTable(this, table_, flexible, width() - table_->width());
}

void ResultsWindow::showDamaged(const std::vector<DamagedBlock>& damaged)
{
    damaged_->clear();
    for (const DamagedBlock& block : damaged)
        damaged_->addItem(DamageText(block));
    tabs_->setTabText(1, QStringLiteral("Повреждённые записи (%1)").arg(damaged.size()));
}

void ResultsWindow::showStatus(const QString& text) { status_->setText(text); }

void ResultsWindow::showTrustProblem(const QString& problem)
{
    trustBanner_->setText(problem);
    trustBanner_->setAccessibleDescription(problem);
    // An empty text hides the banner, which is how openSource() and a reading without a problem
    // clear it.
    trustBanner_->setVisible(!problem.isEmpty());
}

void ResultsWindow::rememberSelection()
{
    selectedKeys_.clear();
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        // The view's index belongs to the proxy, so it is mapped to the model's row first. Row
        // numbers may shift with a reset, while file and line go on naming the same entry.
        const ResultRow& entry = model_->entry(proxy_->mapToSource(index).row());
        selectedKeys_.insert({entry.file, entry.line});
    }
}

void ResultsWindow::restoreSelection()
{
    if (selectedKeys_.isEmpty())
        return;
    QItemSelection selection;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const ResultRow& entry = model_->entry(row);
        if (!selectedKeys_.contains({entry.file, entry.line}))
            continue;
        const QModelIndex index = proxy_->mapFromSource(model_->index(row, 0));
        // An entry that the filter hides has no index in the proxy and drops out of the selection.
        if (index.isValid())
            selection.select(index, index);
    }
    // One cell per row was collected; the Rows flag widens each to its whole row. The selection is
    // applied in one call, so the view is told once, however many rows there are.
    table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    selectedKeys_.clear();
}

// ---- What is shown ----

void ResultsWindow::refreshTestChoices()
{
    std::map<std::pair<int, QString>, QString> tests; // built-in ones by code, then by name
    for (const ResultRow& entry : model_->entries()) {
        const QString name = ShownTestName(entry);
        // emplace() keeps the first of equal keys, so a test with many entries is listed once.
        tests.emplace(std::pair(entry.testCode, name), name);
    }
    // Read before clear(), which forgets the current choice.
    const QVariant chosen = testFilter_->currentData();
    // Rebuilding the choices would filter by each in passing.
    const QSignalBlocker quiet(testFilter_);
    testFilter_->clear();
    testFilter_->addItem(QStringLiteral("все тесты"));
    for (const auto& [key, name] : tests)
        testFilter_->addItem(name, name);
    // A test chosen stays chosen while it has entries; else every test shows.
    const int kept = chosen.isValid() ? testFilter_->findData(chosen) : 0;
    // findData() gives -1 when the chosen test has no entries left, and the choice falls back to
    // index 0, every test. The blocker keeps that change silent, so the filter is applied by hand
    // below; a test that was found again leaves the filter as it was.
    testFilter_->setCurrentIndex(std::max(kept, 0));
    if (kept < 0)
        applyFilter();
}

void ResultsWindow::applyFilter()
{
    EntryFilter filter;
    filter.name = nameFilter_->text().trimmed();
    if (const QVariant test = testFilter_->currentData(); test.isValid())
        filter.test = test.toString();
    // The cast relies on the items' data being FilterDate values, as buildFilterBar() stores them.
    filter.dateOf = FilterDate(dateOf_->currentData().toInt());
    // An unticked end leaves its date unset in the filter, so the range is open on that side.
    if (fromOn_->isChecked())
        filter.from = from_->date();
    if (toOn_->isChecked())
        filter.to = to_->date();
    proxy_->setEntryFilter(filter);
    // Filtering may have started the summary timer through the rows removed or inserted. The
    // refresh here stops it, so the work is not done a second time.
    refreshSummary();
}

void ResultsWindow::refreshSummary()
{
    summaryTimer_->stop();
    // For a plain log both switches count as off, whatever their ticks say; they are greyed out
    // there but keep their state.
    const bool lastOnly = lastAttemptsOnly_->isChecked() && model_->classFolder();
    const bool markedOut = leaveMarkedOut_->isChecked() && model_->classFolder();
    // The pointers lead into the model's entries and are used up before this method returns, so no
    // reading can change the entries in between.
    const std::vector<const ResultRow*> counted = proxy_->acceptedEntries(lastOnly, markedOut);
    const std::vector<TestSummary> tests = SummarizeByTest(counted);
    QStringList lines;
    for (const TestSummary& test : tests)
        lines << SummaryText(test, locale());
    QString text = lines.isEmpty() ? NothingShownText() : lines.join(QLatin1Char('\n'));
    // Earlier attempts, saves again of one run, marked entries.
    const int left = proxy_->rowCount() - int(counted.size());
    if (left > 0)
        text += QStringLiteral(" · не учтено записей: %1").arg(left);
    summary_->setText(text);
    // The chart is of one test: scores of different tests do not add up.
    const bool oneTest = tests.size() == 1;
    // An empty histogram clears the chart when no test or several are counted. The tab's title
    // tells these two cases apart, and asks for a choice in the second.
    chart_->setHistogram(oneTest ? ScoreHistogram(counted) : Histogram{});
    tabs_->setTabText(
        0, oneTest ? QStringLiteral("Распределение результатов: %1").arg(tests.front().test)
           : tests.empty() ? QStringLiteral("Распределение результатов")
                           : QStringLiteral("Распределение результатов: "
                                            "выберите тест"));
    refreshTitle();
}

void ResultsWindow::refreshTitle()
{
    const QString base = QStringLiteral("Результаты тестов");
    if (source().isEmpty()) {
        setWindowTitle(base);
        return;
    }
    // With a filter at work both numbers are given: 12 rows shown of 40 read "12 из 40", and all
    // 40 shown simply "40".
    const QString shown =
        proxy_->rowCount() == model_->rowCount()
            ? QString::number(model_->rowCount())
            : QStringLiteral("%1 из %2").arg(proxy_->rowCount()).arg(model_->rowCount());
    setWindowTitle(
        QStringLiteral("%1, записей: %2 — %3").arg(QFileInfo(source()).fileName(), shown, base));
}

// ---- Opening ----

void ResultsWindow::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Открыть журнал результатов"), QFileInfo(source()).absolutePath(),
        QStringLiteral("Журнал результатов (*.txt);;Все файлы (*)"));
    if (!path.isEmpty())
        openSource(path, true);
}

void ResultsWindow::chooseFolder()
{
    // For a class folder on view absolutePath() is the folder above it, so the dialog opens where
    // its neighbours are. For a log it is the folder the log lies in.
    const QString path = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Открыть папку класса"), QFileInfo(source()).absolutePath());
    if (!path.isEmpty())
        openSource(path, true);
}

void ResultsWindow::chooseTeacherTest()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Файл теста учителя с ответами"), QFileInfo(source()).absolutePath(),
        QStringLiteral("Тест (*%1);;Все файлы (*)").arg(QLatin1String(kTestFileSuffix)));
    if (!path.isEmpty())
        openTeacherTest(path);
}

void ResultsWindow::openTeacherTest(const QString& path)
{
    // One at a time: a file asked for meanwhile is asked for again later.
    if (keyReader_->isRunning()) {
        showStatus(QStringLiteral("Файл теста учителя ещё читается: откройте другой потом"));
        return;
    }
    showStatus(QStringLiteral("Чтение файла теста учителя %1…").arg(QuotedPath(path)));
    // The helper thread gets a copy of the path and nothing of the window. The watcher's finished
    // signal brings the result back to the window thread, in judgeTeacherTest().
    keyReader_->setFuture(QtConcurrent::run([path] { return ReadKeyFile(path); }));
}

void ResultsWindow::judgeTeacherTest()
{
    KeyRead read = keyReader_->result();
    // Judged against the entries on view now, which may have changed since the file was asked for.
    const OpenedKeyVerdict verdict = JudgeOpenedKey(read, model_->entries());
    showStatus(verdict.message);
    if (verdict.taken) {
        // A taken verdict has to mean that read.key holds a key, since it is dereferenced here.
        // The key is added before reading again, because scoring is a step of the reading: the
        // other way round, the new reading could miss it.
        scoring_->addOpened(std::move(*read.key));
        loader_->readAgain();
    }
    // Said in a box too: the status line soon tells of the reading again.
    // Not modal to the program's loop, so the window goes on answering.
    auto* box = new QMessageBox(verdict.taken ? QMessageBox::Information : QMessageBox::Warning,
                                QStringLiteral("Файл теста учителя"), verdict.message,
                                QMessageBox::Ok, this);
    // open() returns at once, so the box cannot live on the stack; it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    emit teacherTestJudged(verdict.taken, verdict.message);
}

void ResultsWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first item is looked at, here and in dropEvent(), so of several files dropped
    // together one is opened.
    if (!urls.isEmpty() && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void ResultsWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    openSource(urls.front().toLocalFile(), true);
    event->acceptProposedAction();
}

void ResultsWindow::rememberRecent(const QString& path)
{
    QSettings settings;
    QStringList recent = settings.value(kRecentKey).toStringList();
    // The same source is shown again after each new reading. Already in front, it needs neither a
    // write to the settings nor a new menu.
    if (!recent.isEmpty() && recent.front() == path)
        return;
    // Taken out before it is put in front, so a path is listed once: with A, B, C stored, opening
    // C gives C, A, B. A ninth path pushes out the oldest.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kRecentCount)
        recent.removeLast();
    settings.setValue(kRecentKey, recent);
    rebuildRecentMenu();
}

void ResultsWindow::rebuildRecentMenu()
{
    recentMenu_->clear();
    const QStringList recent = QSettings().value(kRecentKey).toStringList();
    for (const QString& path : recent) {
        // The path is captured by value, since the action outlives both the loop and the list.
        recentMenu_->addAction(QDir::toNativeSeparators(path), this,
                               [this, path] { openSource(path, true); });
    }
    recentMenu_->setEnabled(!recent.isEmpty());
}

// ---- Export and print ----

bool ResultsWindow::exportCsv(const QString& fileName)
{
    // Writes the rows as the table shows them, filtered and sorted, including those the summary
    // leaves out as earlier attempts or marked entries.
    if (!SaveCsv(this, fileName,
                 ResultsCsv(proxy_->shownEntries(), model_->columns(), CsvStyleFor(locale()))))
        return false;
    showStatus(QStringLiteral("Сохранено в %1").arg(QuotedPath(fileName)));
    return true;
}

QString ResultsWindow::classTitle() const
{
    const QString own = QSettings().value(ClassTitleKey(source())).toString();
    // No title and an empty one are treated alike, so clearing the title brings back the name of
    // the file or folder.
    return own.isEmpty() ? QFileInfo(source()).fileName() : own;
}

void ResultsWindow::setClassTitle(const QString& title)
{
    // Runs of spaces are cut down, so "  7  Б " is kept as "7 Б", and a title of spaces alone
    // becomes empty, which classTitle() reads as none.
    QSettings().setValue(ClassTitleKey(source()), title.simplified());
}

void ResultsWindow::askClassTitle()
{
    bool given = false;
    const QString title = QInputDialog::getText(
        this, QStringLiteral("Название класса"),
        QStringLiteral("Название класса на печатных листах (пусто — имя папки):"),
        QLineEdit::Normal, classTitle(), &given);
    // Tells a cancelled dialog from an empty title confirmed with OK: the first changes nothing,
    // the second goes back to the folder's name.
    if (given)
        setClassTitle(title);
}

SheetHead ResultsWindow::sheetHead() const
{
    // The test is the filter's present choice in words, so without one the sheet is headed "все
    // тесты".
    return {classTitle(), testFilter_->currentText(),
            locale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)};
}

PrintedSheet ResultsWindow::classSheet() const
{
    const bool lastOnly = lastAttemptsOnly_->isChecked() && model_->classFolder();
    const bool markedOut = leaveMarkedOut_->isChecked() && model_->classFolder();
    // Counted with the same switches as refreshSummary(), so that the figures by test agree with
    // the summary text, which is taken from the label as it stands. The entries listed are all
    // those shown, in the table's order.
    const std::vector<TestSummary> tests =
        SummarizeByTest(proxy_->acceptedEntries(lastOnly, markedOut));
    // The chart is of one test, as on the screen.
    const bool withChart = tests.size() == 1;
    const SheetHead head = sheetHead();
    const QString html = ClassSheetHtml(head, summary_->text(), tests, withChart,
                                        proxy_->shownEntries(), model_->columns(), locale());
    // A class folder's four more columns need the width.
    const auto orientation = model_->classFolder() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The chart's own histogram is reused, the one refreshSummary() set for the single test
    // counted. With no test or several, the sheet carries none.
    return {QStringLiteral("Результаты класса %1: %2").arg(head.className, head.test), html,
            orientation, withChart ? std::optional(chart_->histogram()) : std::nullopt};
}

std::optional<PrintedSheet> ResultsWindow::pupilSheets(PupilSheets which)
{
    std::vector<const ResultRow*> entries;
    if (which == PupilSheets::AllShown) {
        entries = proxy_->shownEntries();
    } else if (table_->currentIndex().isValid()) {
        // The sheet is for the current row, the one with the keyboard focus, even where several
        // rows are selected.
        entries.push_back(&model_->entry(proxy_->mapToSource(table_->currentIndex()).row()));
    }
    // Reached without a current row, and also for all shown when the filter leaves no rows. The
    // callers take the empty result as already reported and stop quietly.
    if (entries.empty()) {
        showStatus(QStringLiteral("Выберите в таблице запись ученика"));
        return std::nullopt;
    }
    std::vector<PupilRun> pupils;
    for (const ResultRow* entry : entries) {
        const RecordedAttempt* run = loader_->runOf(*entry);
        // An entry without a record of its run still gets a sheet, with a null record. Both
        // pointers lead into data of the model and the loader and are used before this method
        // returns.
        pupils.push_back({entry, run != nullptr ? &run->record : nullptr});
    }
    const QString title =
        entries.size() == 1
            ? QStringLiteral("Лист ученика: %1").arg(entries.front()->name.simplified())
            : QStringLiteral("Листы учеников класса %1").arg(classTitle());
    return PrintedSheet{title, PupilSheetsHtml(sheetHead(), pupils), QPageLayout::Portrait,
                        std::nullopt};
}

bool ResultsWindow::savePupilSheets(const QString& fileName, PupilSheets which)
{
    const std::optional<PrintedSheet> report = pupilSheets(which);
    if (!report || !SavePdf(this, fileName, *report))
        return false;
    showStatus(QStringLiteral("Сохранено в %1").arg(QuotedPath(fileName)));
    return true;
}

void ResultsWindow::askPupilSheets(PupilSheets which, bool pdf)
{
    const QString name = QStringLiteral("листы учеников");
    if (!pdf) {
        if (const std::optional<PrintedSheet> report = pupilSheets(which))
            PrintReport(this, *report, name);
        return;
    }
    // Tried once before the file dialog, so that nobody is asked for a name when there is nothing
    // to save. savePupilSheets() builds the sheets anew after the dialog, from what is shown by
    // then.
    if (!pupilSheets(which))
        return;
    const QString fileName = AskPdfFile(this, name);
    if (!fileName.isEmpty())
        savePupilSheets(fileName, which);
}

bool ResultsWindow::savePdf(const QString& fileName)
{
    if (!SavePdf(this, fileName, classSheet()))
        return false;
    showStatus(QStringLiteral("Сохранено в %1").arg(QuotedPath(fileName)));
    return true;
}

void ResultsWindow::askExportCsv()
{
    const QString fileName = AskCsvFile(this, kExportName);
    if (!fileName.isEmpty())
        exportCsv(fileName);
}

void ResultsWindow::askSavePdf()
{
    const QString fileName = AskPdfFile(this, kExportName);
    if (!fileName.isEmpty())
        savePdf(fileName);
}

void ResultsWindow::askPrint() { PrintReport(this, classSheet(), kExportName); }

QuestionView* ResultsWindow::showQuestions()
{
    // Only the keys here: 100,000 records are looked up and copied on the
    // view's helper thread, from the reading's records, which stay as they
    // are. The entries the filter shows, in the table's own order (no
    // mapping through the sort), a save again of one run once, and without
    // the marked entries when so asked.
    const bool markedOut = leaveMarkedOut_->isChecked() && model_->classFolder();
    std::vector<QString> keys;
    // The first argument is false so that earlier attempts stay in: the view is given the
    // last-attempts switch itself and picks them out there.
    const std::vector<const ResultRow*> shown = proxy_->acceptedEntries(false, markedOut);
    keys.reserve(shown.size());
    for (const ResultRow* entry : shown)
        keys.push_back(RunKey(*entry));
    auto* view = new QuestionView(this);
    // The view deletes itself when closed, so the pointer returned is good only until then.
    view->setAttribute(Qt::WA_DeleteOnClose);
    // Both functions run on the view's helper thread, so they hold shared results and their own
    // copies, and touch neither model nor widgets. shownTeacherRuns() is called while the second
    // one is being made, thus still on the window thread.
    view->gatherRuns(
        [runs = loader_->runs(), keys = std::move(keys)] {
            std::vector<RecordedAttempt> gathered;
            gathered.reserve(keys.size()); // grown once: fewer fresh pages to fault in
            for (const QString& key : keys) {
                // Entries without a recorded run are skipped, so fewer records than keys may come
                // out: 30 keys with 28 runs give 28 records, in the order of the keys.
                if (const auto run = runs->constFind(key); run != runs->cend())
                    gathered.push_back(*run);
            }
            return gathered;
        },
        lastAttemptsOnly_->isChecked(),
        [found = scoring_->foundRuns(), teacherRuns = shownTeacherRuns(markedOut)] {
            return TeacherTestsOf(*found, teacherRuns);
        });
    view->show();
    return view;
}

std::vector<ShownTeacherRun> ResultsWindow::shownTeacherRuns(bool markedOut) const
{
    // The runs counted as the summary counts them; a pupils' copy's run
    // without its key is never counted, but names its test all the same.
    std::vector<ShownTeacherRun> runs;
    for (const ResultRow* entry :
         proxy_->acceptedEntries(lastAttemptsOnly_->isChecked(), markedOut)) {
        if (!entry->teacherTest.isEmpty())
            runs.push_back({ShownTestName(*entry), entry->runRecord});
    }
    // Goes over the model's entries with the filter alone, as the switches have no say in which
    // tests are named. The empty record marks such an item as one without a run to count.
    for (const ResultRow& entry : model_->entries()) {
        if (entry.unscored && proxy_->entryFilter().Accepts(entry))
            runs.push_back({ShownTestName(entry), QString()});
    }
    return runs;
}

RunView* ResultsWindow::showRun(const QModelIndex& index)
{
    if (!index.isValid()) {
        showStatus(QStringLiteral("Выберите в таблице запись ученика"));
        return nullptr;
    }
    // The index is the table view's and so the proxy's; the model's row may be another one under a
    // sort or a filter.
    const ResultRow& entry = model_->entry(proxy_->mapToSource(index).row());
    const RecordedAttempt* run = loader_->runOf(entry);
    // A result without a recorded run can be listed but not opened. The caller gets null here as
    // it does without a row, and the status line says which it was.
    if (run == nullptr) {
        showStatus(QStringLiteral("У этой записи нет записи хода теста"));
        return nullptr;
    }
    auto* view = new RunView(entry.name.simplified(), *run, this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
    return view;
}
