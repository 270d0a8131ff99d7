#pragma once
// The application object: creates the windows, runs the event loop, reports
// errors raised by event handlers and keeps the locale's date settings.
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <vector>

#include "core/convert/formatsettings.h"

class TForm;

class TApplication : public QObject {
    Q_OBJECT
public:
    // A QApplication must exist first; the object sets the global `Application`,
    // which every window and control uses unchecked: make it before any window.
    TApplication();
    ~TApplication() override;

    // Fonts, locale settings and window defaults; call once before CreateForm.
    void Initialize();

    // Creates a window hidden; the first one created is the main window.
    template <class Form>
    void CreateForm(Form*& form)
    {
        form = new Form();
        AddForm(form);
    }

    // Shows the main window and runs the event loop until it is closed.
    int Run();
    // Ends the event loop after the current event.
    void Terminate();

    TForm* MainForm() const { return mainForm_; }

    // Runs an event handler. An error it raises ends it at the failing step
    // and is reported; the program goes on.
    void Invoke(const std::function<void()>& handler);
    // Reports an error the way a failed handler's error is reported.
    void ShowException(const QString& message);

    // Replaces the message box (tests record the messages instead).
    using ExceptionReporter = std::function<void(const QString& message)>;
    void SetExceptionReporter(ExceptionReporter reporter);

    const FormatSettings& Settings() const { return settings_; }
    void SetFormatSettings(const FormatSettings& settings);

    // Activation order of the windows, for handing activation on when the
    // active window hides.
    void NoteActivated(TForm* form);
    TForm* TopmostVisibleFormExcept(const TForm* form) const;
    const std::vector<TForm*>& Forms() const { return forms_; }

signals:
    void FormatSettingsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddForm(TForm* form);
    void ShowErrorBox(const QString& message);

    std::vector<TForm*> forms_; // in creation order; owned
    std::vector<TForm*> activationOrder_; // most recently active last
    TForm* mainForm_ = nullptr;
    FormatSettings settings_;
    ExceptionReporter reporter_;
};

extern TApplication* Application;
