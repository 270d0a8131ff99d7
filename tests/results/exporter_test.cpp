// What every window's export shares: a file saved over one of the teacher's
// keeps its permissions, so a private one stays private.
#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include "qtfolder.h"
#include "results/exporter.h"

// Saves through SaveCsv and SavePdf into temporary folders, then reads the permission bits back
// with stat. One test saves to paths where no file exists yet; the other runs once per row of its
// _data slot, giving an existing CSV that row's mode before saving over it.
class ExporterTest : public QObject {
    Q_OBJECT

private slots:
    // Under the usual umask a new export would be readable by every account.
    void aNewCsvOrPdfIsTheOwnersAlone()
    {
        QtTemporaryFolder dir{"exporter"};
        // The umask belongs to the whole process. Under 022 a plain create asking for 0666 gives
        // 0644, so the 0600 expected below cannot come from the umask.
        const mode_t umaskWas = ::umask(022);
        const QString csv = dir.filePath(QStringLiteral("новый.csv"));
        const QString pdf = dir.filePath(QStringLiteral("новый.pdf"));
        const bool csvSaved = SaveCsv(nullptr, csv, "a;b\r\n");
        const bool pdfSaved = SavePdf(nullptr, pdf,
                                      {QStringLiteral("Иван"), QStringLiteral("<p>Иван 80</p>"),
                                       QPageLayout::Portrait, std::nullopt});
        ::umask(umaskWas);
        // QVERIFY returns from the slot on failure, so both results are checked only after the
        // umask is put back.
        QVERIFY(csvSaved);
        QVERIFY(pdfSaved);
        for (const QString& path : {csv, pdf}) {
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            QCOMPARE(int(info.st_mode & 07777), 0600);
        }
    }

    void savingOverAFileKeepsItsPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("private") << 0600;
        QTest::newRow("readable by all") << 0644;
        QTest::newRow("read-only for others in the group") << 0640;
    }

    void savingOverAFileKeepsItsPermissions()
    {
        QFETCH(int, mode);
        QtTemporaryFolder dir{"exporter"};
        const QString path = dir.filePath(QStringLiteral("результаты.csv"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old;rows\r\n");
        old.close();
        // chmod ignores the umask, so the old file has exactly the row's mode, 0640 for instance,
        // before the save.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

        QVERIFY(SaveCsv(nullptr, path, "new;rows\r\n"));

        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), mode);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("new;rows\r\n"));
    }
};

QTEST_MAIN(ExporterTest)
#include "exporter_test.moc"
