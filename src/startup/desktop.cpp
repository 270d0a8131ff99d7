#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTranslator>

#include "startup/startup.h"

// The icon comes from the program's own pixels: a theme lookup parses the
// whole hicolor index, and an SVG would load the SVG plug-in, which together
// cost more than the three windows. Pixmaps also keep QIcon from looking for
// an icon engine plug-in.
void SetDesktopIdentity(const QString& desktopId)
{
    QGuiApplication::setDesktopFileName(desktopId);
    QIcon icon;
    for (const int size : {16, 32, 64})
        icon.addPixmap(QPixmap(QStringLiteral(":/window-icon/%1.png").arg(size)));
    QGuiApplication::setWindowIcon(icon);
}

QTranslator* LoadQtTranslations(QCoreApplication& app, const QLocale& locale)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}
