#pragma once
// Start-up steps shared by our programs; their command line is in
// commandline.h.
#include <QLocale>
#include <QString>

class QCoreApplication;
class QTranslator;

// Names the program's desktop entry (the Wayland app ID and the X11 hints a
// panel matches with its menu entry) and sets the window icon from the
// program's resources ":/window-icon/16.png", "32.png" and "64.png" (see
// cmake/WindowIcon.cmake).
void SetDesktopIdentity(const QString& desktopId);

// Installs Qt's own translations (standard menus, buttons, dialogs) for
// `locale` from Qt's translations folder. Returns the installed translator,
// owned by `app`, or nullptr where Qt has none for that language.
QTranslator* LoadQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());
