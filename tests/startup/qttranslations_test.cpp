// Qt's own texts, such as the name box's context menu, follow the system's
// language once the program has loaded Qt's translations.
#include <QLibraryInfo>
#include <QMenu>
#include <QTest>
#include <QTranslator>
#include <memory>

#include "fixture.h"
#include "startup/startup.h"

class QtTranslationsTest : public QObject {
    Q_OBJECT
    ProgramFixture program;

    // What the installed Qt translation for `locale` makes of the menu's
    // first entry, read straight from the translation file.
    static QString InstalledUndoText(const QLocale& locale)
    {
        QTranslator reference;
        if (!reference.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            return {};
        return reference.translate("QLineEdit", "&Undo");
    }

    // Without the shortcut that follows a tab.
    static QString FirstContextMenuEntry()
    {
        const std::unique_ptr<QMenu> menu(Form2->Edit1->createStandardContextMenu());
        return menu->actions().value(0)->text().section(QLatin1Char('\t'), 0, 0);
    }

private slots:
    void init() { program.Start(); }

    void contextMenuSpeaksTheRussianOfTheInstalledQt()
    {
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        const QString expected = InstalledUndoText(russian);
        QVERIFY2(!expected.isEmpty() && expected != QLatin1String("&Undo"),
                 "Qt's Russian translation (qt6-translations-l10n) is not installed");
        QCOMPARE(FirstContextMenuEntry(), QStringLiteral("&Undo"));

        QTranslator* translator = LoadQtTranslations(*qApp, russian);
        QVERIFY(translator != nullptr);
        QCOMPARE(FirstContextMenuEntry(), expected);
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }

    void aLanguageQtHasNoTranslationForKeepsItsEnglish()
    {
        const QLocale esperanto(QLocale::Esperanto);
        QVERIFY(InstalledUndoText(esperanto).isEmpty());
        QCOMPARE(LoadQtTranslations(*qApp, esperanto), nullptr);
        QCOMPARE(FirstContextMenuEntry(), QStringLiteral("&Undo"));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qttranslations_test.moc"
