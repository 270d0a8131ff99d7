/*
 * Keeps the program's windows, starts the event loop and gives event handlers one place where
 * their errors are caught. Invoke turns an exception into a message, which ShowException passes to
 * the installed reporter or to a message box. Two lists hold windows, forms_ by creation and
 * activationOrder_ by last activation, and the search for a closing window's successor reads both.
 * Initialize comes before the windows, which look up the font substitutes it sets.
 */
#include "vcl/application.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QMessageBox>
#include <algorithm>

#include "vcl/accessibility.h"
#include "vcl/form.h"

TApplication* Application = nullptr;

TApplication::TApplication()
{
    Application = this;
    InstallAccessibleRoles();
}

TApplication::~TApplication()
{
    // The main window goes last, and Application still points here while the windows are
    // destroyed.
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        delete *it;
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    // The windows were drawn for these fonts; where they are missing, an
    // Arial-metric face keeps text widths close to the layout.
    const QStringList arialMetric{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                  QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), arialMetric);
    QFont::insertSubstitutions(QStringLiteral("Arial"), arialMetric);
    // Only closing the main window ends the program; hidden windows never do.
    QApplication::setQuitOnLastWindowClosed(false);
    settings_ = FormatSettings::FromSystem();
    // A filter on the application object sees the events of other objects too, hence the test of
    // `watched` in eventFilter.
    qApp->installEventFilter(this);
}

int TApplication::Run()
{
    // TForm::Show lets an error from OnShow through, so it is caught here.
    if (mainForm_ != nullptr)
        Invoke([this] { mainForm_->Show(); });
    return QApplication::exec();
}

// exit(), not quit(): quit() would first send every window a close request.
void TApplication::Terminate() { QCoreApplication::exit(0); }

void TApplication::Invoke(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QStringLiteral("Неизвестная ошибка"));
    }
}

void TApplication::ShowException(const QString& message)
{
    if (reporter_)
        reporter_(message);
    else
        ShowErrorBox(message);
}

void TApplication::ShowErrorBox(const QString& message)
{
    // Application-modal: the windows take no input, timers keep ticking.
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message,
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // Runs a nested event loop: the caller waits until the box is closed.
    box.exec();
}

void TApplication::SetExceptionReporter(ExceptionReporter reporter)
{
    reporter_ = std::move(reporter);
}

void TApplication::SetFormatSettings(const FormatSettings& settings)
{
    // Stored before the signal, so that slots reading Settings() get the new values.
    settings_ = settings;
    emit FormatSettingsChanged();
}

bool TApplication::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LocaleChange && watched == qApp)
        SetFormatSettings(FormatSettings::FromSystem());
    return QObject::eventFilter(watched, event);
}

void TApplication::AddForm(TForm* form)
{
    forms_.push_back(form);
    if (mainForm_ == nullptr)
        mainForm_ = form;
}

void TApplication::NoteActivated(TForm* form)
{
    // Erasing first keeps a window in the list once: A, B, C becomes B, C, A when A is activated.
    std::erase(activationOrder_, form);
    activationOrder_.push_back(form);
}

TForm* TApplication::TopmostVisibleFormExcept(const TForm* form) const
{
    for (auto it = activationOrder_.rbegin(); it != activationOrder_.rend(); ++it) {
        if (*it != form && (*it)->isVisible())
            return *it;
    }
    // Windows never activated are missing from activationOrder_, so creation order decides among
    // them.
    for (TForm* candidate : forms_) {
        if (candidate != form && candidate->isVisible())
            return candidate;
    }
    return nullptr;
}
