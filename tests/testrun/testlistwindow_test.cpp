// The list of a teacher's tests: the folders it looks in from the classroom
// settings, the tests by title, and files that are no tests left out.
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "saving/classfoldersetting.h"
#include "testfile/testfiles.h"
#include "testrun/testlistwindow.h"
#include "qtfolder.h"

namespace {

// Writes the smallest test these cases need: a title to list and a single question that asks for
// no answer. The id is made from the title, so tests with different titles get different ids.
void WriteTest(const QString& path, const QString& title)
{
    Test test;
    test.id = QStringLiteral("t-") + QString::number(qHash(title));
    test.title = title;
    Question question;
    question.id = QStringLiteral("q1");
    question.type = QuestionType::Description;
    question.text = {TextFormat::Plain, QStringLiteral("Текст")};
    test.questions = {question};
    WriteTestFile(test, path);
}

// Writes raw bytes, for settings and for files that are not tests. The file is flushed and closed
// when it goes out of scope, so the caller can read it at once.
void WriteText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestListWindowTest : public QObject {
    Q_OBJECT

private slots:
    void TheFoldersComeFromTheSettingOrTheClassFolder()
    {
        QtTemporaryFolder folder("testlist");
        const QString settings = folder.filePath(QStringLiteral("classroom.conf"));
        // A value inherited from the shell would put a class folder into the first result, which
        // expects the relative folder alone.
        qunsetenv(kClassFolderVariable);
        QCOMPARE(TestFolders(settings), QStringList{QStringLiteral("tests")});
        qputenv(kClassFolderVariable, "/srv/zachet/7a");
        QCOMPARE(TestFolders(settings),
                 (QStringList{QStringLiteral("/srv/zachet/7a/tests"), QStringLiteral("tests")}));
        // The variable is still set here, so this shows that tests_folder wins over it and over
        // class_folder. The line behind # is ignored, and the space after 7a is trimmed from the
        // path.
        WriteText(settings, "class_folder = /srv/zachet/7a\n# tests_folder = /x\n"
                            "tests_folder = /srv/zachet-tests/7a \n");
        QCOMPARE(TestFolders(settings),
                 (QStringList{QStringLiteral("/srv/zachet-tests/7a"), QStringLiteral("tests")}));
        // The environment belongs to the whole process, so the value would otherwise reach the
        // tests that run after this one.
        qunsetenv(kClassFolderVariable);
    }

    void TheTestsOfBothFoldersAreListedByTitle()
    {
        QtTemporaryFolder folder("testlist");
        QDir(folder.path()).mkpath(QStringLiteral("class"));
        QDir(folder.path()).mkpath(QStringLiteral("own"));
        WriteTest(folder.filePath(QStringLiteral("class/b.ztest")), QStringLiteral("Ёж и дроби"));
        WriteTest(folder.filePath(QStringLiteral("class/a.ztest")), QStringLiteral("Яблоки"));
        WriteTest(folder.filePath(QStringLiteral("own/c.ztest")), QStringLiteral("Алгебра"));
        // It has the right extension and starts with the zip signature, but no archive follows:
        // the window has to skip it and still list the others.
        WriteText(folder.filePath(QStringLiteral("own/broken.ztest")), "PK\x03\x04 no zip");
        WriteText(folder.filePath(QStringLiteral("own/notes.txt")), "notes");
        // A second path to a test already listed: its title must appear once.
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("class/a.ztest")),
                            folder.filePath(QStringLiteral("own/link.ztest"))));

        TestListWindow window(
            {folder.filePath(QStringLiteral("class")), folder.filePath(QStringLiteral("own"))});
        auto* list = window.findChild<QListWidget*>();
        QVERIFY(list != nullptr);
        QStringList titles;
        for (int row = 0; row < list->count(); ++row)
            titles << list->item(row)->text();
        // Titles are sorted across both folders by the alphabet. By code point Ё (U+0401) comes
        // before А (U+0410), which would put the hedgehog first.
        QCOMPARE(titles, (QStringList{QStringLiteral("Алгебра"), QStringLiteral("Ёж и дроби"),
                                      QStringLiteral("Яблоки")}));

        QSignalSpy chosen(&window, &TestListWindow::chosen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        list->setFocus();
        // Down moves from the first row to the second, so Return picks "Ёж и дроби", whose file is
        // class/b.ztest.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen[0][0].toString(), folder.filePath(QStringLiteral("class/b.ztest")));
    }

    // An empty list tells a screen reader where the tests are looked for,
    // as the window shows it; once a test is there, it tells nothing more.
    void AnEmptyListSaysWhereTestsAreLookedFor()
    {
        QtTemporaryFolder folder("testlist");
        TestListWindow window({folder.path()});
        auto* list = window.findChild<QListWidget*>();
        QVERIFY(list != nullptr);
        QVERIFY(list->accessibleDescription().contains(folder.path()));
        WriteTest(folder.filePath(QStringLiteral("a.ztest")), QStringLiteral("Яблоки"));
        // The rows are counted right after this call, so it must fill the list before it returns.
        window.Refresh();
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->accessibleDescription(), QString());
    }
};

// Creates the application object that widgets need, then runs each private slot as a test.
QTEST_MAIN(TestListWindowTest)
#include "testlistwindow_test.moc"
