/*
 * Reads test files into keys and finds the key that fits a run's recorded hash. Keys come from the
 * tests folders, the editor's folder and the files the teacher opened; the first two are cached by
 * file stamp. Changing a source ends in reindex(), which rebuilds the two hash indexes find()
 * searches. The indexes point into the sources, so a pointer from find() lasts only until the next
 * lookIn, lookInPublished or setOpened.
 */
#include "testresults/testkeys.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "base/errors.h"
#include "testfile/testcontainer.h"
#include "testfile/testfiles.h"
#include "testfile/testrun.h"
#include "testresults/publishedkeys.h"

KeyRead ReadKeyFile(const QString& path)
{
    try {
        const QByteArray bytes = ReadBoundedFile(path, kMaxTestFileBytes);
        Test test = ReadTestContainer(bytes, path);
        if (test.withoutKey) {
            return {std::nullopt,
                    QStringLiteral("Файл «%1» — копия для учеников без ключа: откройте файл "
                                   "теста с ответами")
                        .arg(QDir::toNativeSeparators(path)),
                    true};
        }
        // Both hashes are taken while the pictures still hold their bytes; after the clearing
        // below the copy's archive would be built from emptied pictures. The test itself is moved
        // in last because the archive needs it.
        KeyedTest key{{},
                      path,
                      QFileInfo(path).fileName(),
                      Sha256Hex(bytes),
                      Sha256Hex(PupilsCopyArchive(test, path))};
        for (auto& [name, picture] : test.pictures)
            picture.clear();
        key.test = std::move(test);
        return {std::move(key), {}, false};
    } catch (const Exception& error) {
        return {std::nullopt, QString::fromUtf8(error.what()), false};
    }
}

TestKeys::Files TestKeys::Refreshed(Files before, const std::vector<QString>& paths)
{
    Files now;
    for (const QString& path : paths) {
        // Taken before the file is read: if it changes in between, the older stamp is kept and the
        // next look reads it again.
        const std::optional<FileStamp> stamp = StampOf(path.toStdString());
        if (!stamp)
            continue;
        auto known = before.find(path);
        // The node is moved over without copying the test. Refused files are kept the same way,
        // and entries not in paths are dropped with before.
        if (known != before.end() && known->second.stamp == *stamp)
            now.insert(before.extract(known));
        else
            now.emplace(path, Known{*stamp, ReadKeyFile(path)});
    }
    return now;
}

void TestKeys::lookIn(const QString& folder)
{
    std::vector<QString> paths;
    if (const auto names = FolderNames(folder.toStdString())) {
        for (const std::string& name : *names) {
            if (name.ends_with(kTestFileSuffix))
                paths.push_back(QDir(folder).filePath(QString::fromStdString(name)));
        }
    }
    // Sorted before the cut, so the same files are chosen each time: of 620, the first 500 by path
    // are read and the notice gives 620 and 500.
    std::sort(paths.begin(), paths.end());
    overCap_.erase(folder);
    if (paths.size() > std::size_t(kMaxKeyFiles)) {
        overCap_[folder] = QStringLiteral("в папке %1 файлов тестов, просмотрены первые %2")
                               .arg(paths.size())
                               .arg(kMaxKeyFiles);
        paths.resize(std::size_t(kMaxKeyFiles));
    }
    // From here until reindex() the indexes may point at keys that are gone, so nothing may call
    // find() in between.
    folders_[folder] = Refreshed(std::move(folders_[folder]), paths);
    reindex();
}

void TestKeys::lookInPublished(const QString& folder, const std::set<QString>& copySha256s)
{
    std::vector<QString> paths;
    for (const QString& sha : copySha256s) {
        // A name made of anything else could lead out of the folder.
        if (IsSha256Hex(sha))
            paths.push_back(QDir(folder).filePath(sha + QLatin1String(kTestFileSuffix)));
    }
    published_ = Refreshed(std::move(published_), paths);
    // Set on cached keys too, which is harmless since the name is built afresh from the title.
    for (auto& [path, known] : published_) {
        if (known.read.key)
            known.read.key->shownName =
                QStringLiteral("%1 (из редактора)").arg(known.read.key->test.title);
    }
    reindex();
}

void TestKeys::setOpened(std::vector<KeyedTest> opened)
{
    opened_ = std::move(opened);
    reindex();
}

void TestKeys::reindex()
{
    byOwn_.clear();
    byCopy_.clear();
    const auto add = [this](const KeyedTest& key) {
        byOwn_[key.ownSha256].push_back(&key);
        byCopy_[key.copySha256].push_back(&key);
    };
    // The order of adding is the order of preference: find() returns the first key that fits, so
    // opened files go in first and the tests folders last.
    for (const KeyedTest& key : opened_)
        add(key);
    for (const auto& [path, known] : published_) {
        if (known.read.key)
            add(*known.read.key);
    }
    for (const auto& [folder, files] : folders_) {
        for (const auto& [path, known] : files) {
            if (known.read.key)
                add(*known.read.key);
        }
    }
}

const KeyedTest* TestKeys::find(const QString& testId, const QString& sha256, RunOf run) const
{
    const auto& index = run == RunOf::KeyedTest ? byOwn_ : byCopy_;
    const auto found = index.constFind(sha256);
    if (found == index.cend())
        return nullptr;
    // The hash alone does not decide; a key with the right bytes but another test id is passed
    // over.
    for (const KeyedTest* key : *found) {
        if (key->test.id == testId)
            return key;
    }
    return nullptr;
}

std::vector<KeyRefusal> TestKeys::refusals() const
{
    std::vector<KeyRefusal> refused;
    for (const auto& [folder, why] : overCap_)
        refused.push_back({folder, why});
    const auto note = [&refused](const Files& files) {
        for (const auto& [path, known] : files) {
            if (!known.read.key && !known.read.pupilsCopy)
                refused.push_back({path, known.read.refusal});
        }
    };
    note(published_);
    for (const auto& [folder, files] : folders_)
        note(files);
    return refused;
}
