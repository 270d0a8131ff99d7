#pragma once
// Start-up steps shared by our programs.
#include <QLocale>
#include <QString>
#include <optional>
#include <ostream>

class QCoreApplication;
class QTranslator;

struct ProgramInfo {
    const char* command;  // as the user types it
    const char* version;
    const char* summary;  // one paragraph for --help
};

// Answers --help or --version among the arguments on `out` and returns the
// exit status; returns nothing when neither was asked for. Needs no display,
// so call it before the application object is built.
std::optional<int> AnswerInfoOption(int argc, const char* const argv[], const ProgramInfo& info,
                                    std::ostream& out);

// Names the program's desktop entry (the Wayland app ID and the X11 hints a
// panel matches with its menu entry) and sets the window icon from the
// program's resources ":/window-icon/16.png", "32.png" and "64.png" (see
// cmake/WindowIcon.cmake).
void SetDesktopIdentity(const QString& desktopId);

// Installs Qt's own translations (standard menus, buttons, dialogs) for
// `locale` from Qt's translations folder. Returns the installed translator,
// owned by `app`, or nullptr where Qt has none for that language.
QTranslator* LoadQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());
