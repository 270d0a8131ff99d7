/*
 * Turns the bytes of a test archive into a Test and back, all in memory through libzip. Reading
 * checks the total size, opens the archive, looks over the listed members before inflating one,
 * then parses test.json and fills in the pictures it names. Writing checks the test and its
 * pictures, adds test.json and then the pictures to an archive kept in a growing buffer, and reads
 * that buffer back after closing. Reader and Writer each serve one run, and their steps depend on
 * the order in which Run calls them. The draft flag relaxes the demands on the test's content, not
 * those on the archive.
 */
#include "testfile/testcontainer.h"

#include <zip.h>

#include <QRegularExpression>

#include <memory>
#include <set>
#include <vector>

#include "testfile/picturecheck.h"
#include "testfile/testfileerror.h"
#include "testfile/testjson.h"

namespace {

[[noreturn]] void Refuse(const QString& fileName, const QString& why)
{
    // The text travels as UTF-8 in the exception, which is why the handlers below decode what()
    // with fromUtf8.
    throw ETestFileError(QStringLiteral("Файл теста «%1»: %2").arg(fileName, why).toStdString());
}

// Groups libzip's codes by what a teacher can make of them; others keep their number, so that a
// report still tells which one it was.
QString ZipErrorText(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP: return QStringLiteral("это не архив ZIP");
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF: return QStringLiteral("архив ZIP повреждён");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("архив сжат неизвестным способом");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD: return QStringLiteral("архив зашифрован");
    case ZIP_ER_MEMORY: return QStringLiteral("не хватило памяти");
    default: return QStringLiteral("архив ZIP не читается (ошибка libzip %1)").arg(code);
    }
}

struct ZipCloser {
    // Discarding closes the archive without writing anything and frees the source it took over,
    // which suits one that is only read.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixLink = 0120000;

// Unix archivers keep the file's mode in the upper 16 bits of the external attributes. A mode of
// 0120777 masked with 0170000 gives 0120000, a link; 0100644 gives 0100000, a plain file. For
// members made on other systems those bits have no such meaning, so the system is compared too.
bool IsLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kUnixTypeMask) == kUnixLink;
}

// A member's name is refused before anything of it is read.
QString NameProblem(const QString& name)
{
    // Either slash at the start, or a colon in second place as in "C:", makes a path absolute on
    // some platform; all are refused on every platform.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() > 1 && name[1] == QLatin1Char(':')))
        return QStringLiteral("имя с абсолютным путём");
    // Made once: compiled anew for each member, it cost about 100,000
    // instructions a member.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Whole parts between slashes are compared, so "pictures/../a" is refused while
    // "pictures/a..b.png" is not.
    if (name.split(separators).contains(QStringLiteral("..")))
        return QStringLiteral("имя с «..»");
    return {};
}

// Each step leans on the one before: the members are checked before Inflate trusts their stated
// sizes, and test.json is parsed before the pictures, since it names them.
class Reader {
public:
    Reader(const QByteArray& zip, QString fileName, bool draft)
        : zip_(zip), fileName_(std::move(fileName)), draft_(draft)
    {}

    Test Run()
    {
        if (zip_.isEmpty())
            Fail(QStringLiteral("файл пуст, это не архив ZIP"));
        // Both sizes are checked before libzip sees the bytes. The shift turns bytes into MiB for
        // the message: 134217728 gives 128.
        if (zip_.size() > kMaxTestFileBytes)
            Fail(QStringLiteral("файл больше %1 МиБ").arg(kMaxTestFileBytes >> 20));
        Open();
        const std::vector<zip_uint64_t> pictures = CheckMembers();
        Test test = ParseJson();
        for (const zip_uint64_t index : pictures)
            TakePicture(index, test);
        // A picture named in test.json that no member filled is still empty here. The opposite
        // case, a member that test.json does not name, is refused in TakePicture.
        for (const auto& [name, bytes] : test.pictures) {
            if (bytes.isEmpty())
                Fail(QStringLiteral("рисунка «%1» нет в архиве").arg(name));
        }
        return test;
    }

private:
    [[noreturn]] void Fail(const QString& why) const { Refuse(fileName_, why); }

    void Open()
    {
        zip_error_t error;
        zip_error_init(&error);
        // The zero tells libzip not to free the buffer. It is not copied either, so the caller's
        // bytes must stay in place while the archive is open.
        zip_source_t* source =
            zip_source_buffer_create(zip_.constData(), zip_uint64_t(zip_.size()), 0, &error);
        if (source == nullptr)
            Fail(ZipErrorText(zip_error_code_zip(&error)));
        // On success the archive owns the source; on failure it is still ours and is freed below.
        // The consistency check makes libzip compare the archive's headers at opening.
        archive_.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
        if (!archive_) {
            zip_source_free(source);
            // Taken out before the error is cleared, and all of it before Fail, which throws and
            // would skip what follows.
            const int code = zip_error_code_zip(&error);
            zip_error_fini(&error);
            Fail(ZipErrorText(code));
        }
    }

    // Every member's name, kind and sizes, before any is inflated; returns
    // the pictures' members.
    std::vector<zip_uint64_t> CheckMembers()
    {
        const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
        if (count > kMaxTestMembers)
            Fail(QStringLiteral("в архиве %1 файлов, можно не более %2")
                     .arg(count)
                     .arg(kMaxTestMembers));
        std::set<QString> names;
        std::vector<zip_uint64_t> pictures;
        std::int64_t inflated = 0;
        for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
            zip_stat_t stat;
            if (zip_stat_index(archive_.get(), index, 0, &stat) != 0)
                Fail(ZipErrorText(zip_error_code_zip(zip_get_error(archive_.get()))));
            const QString name = QString::fromUtf8(stat.name);
            const QString member = QStringLiteral("«%1»: ").arg(name);
            if (const QString problem = NameProblem(name); !problem.isEmpty())
                Fail(member + problem);
            if (IsLink(archive_.get(), index))
                Fail(member + QStringLiteral("ссылка, а не файл"));
            if (!names.insert(name).second)
                Fail(member + QStringLiteral("имя дважды"));
            if (stat.encryption_method != ZIP_EM_NONE)
                Fail(member + QStringLiteral("зашифрован"));
            // The size alone is compared first, which also keeps the sum below within its type.
            // Then the growth: 4 compressed bytes may give 800 at most, so a stated 1000 is
            // refused. Counting at least one compressed byte leaves an empty member acceptable.
            if (stat.size > zip_uint64_t(kMaxInflatedBytes) ||
                stat.size >
                    zip_uint64_t(kMaxInflateRatio) * std::max<zip_uint64_t>(stat.comp_size, 1))
                Fail(member + QStringLiteral("распаковывается в %1 байт из %2 — больше, чем "
                                             "бывает у теста (не более чем в %3 раз)")
                                  .arg(stat.size)
                                  .arg(stat.comp_size)
                                  .arg(kMaxInflateRatio));
            // Many members, each within its cap, could still be too much together; the sum stops
            // at the first one that takes it over.
            inflated += std::int64_t(stat.size);
            if (inflated > kMaxInflatedBytes)
                Fail(QStringLiteral("распакованный тест больше %1 МиБ")
                         .arg(kMaxInflatedBytes >> 20));
            if (name == QLatin1String(kTestMember)) {
                // Sorting by name: 9 is the length of "pictures/", so "pictures/a.png" is a
                // picture, while the folder's own entry matches neither this branch nor the next
                // and passes without being kept. Anything else is refused.
                jsonIndex_ = index;
            } else if (name.startsWith(QLatin1String(kPictureFolder)) && name.size() > 9) {
                pictures.push_back(index);
            } else if (name != QLatin1String(kPictureFolder)) {
                Fail(member + QStringLiteral("такого файла в тесте не бывает"));
            }
        }
        // The index starts at -1 because 0 is a valid place for test.json.
        if (jsonIndex_ < 0)
            Fail(QStringLiteral("в архиве нет test.json"));
        return pictures;
    }

    // The member's bytes, never more than its stated size (a member that
    // inflates to more is refused as soon as it does).
    QByteArray Inflate(zip_uint64_t index)
    {
        zip_stat_t stat;
        zip_stat_index(archive_.get(), index, 0, &stat);
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive_.get(), index, 0));
        if (!file)
            Fail(QStringLiteral("«%1»: ").arg(QString::fromUtf8(stat.name)) +
                 ZipErrorText(zip_error_code_zip(zip_get_error(archive_.get()))));
        // The allocation is bounded, as CheckMembers has already held this size to the cap.
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_uint64_t done = 0;
        // A read may return less than was asked, so it goes on from where it stopped. Zero before
        // the stated size means that the data ended early and is a failure like a negative result.
        while (done < stat.size) {
            const zip_int64_t read = zip_fread(file.get(), bytes.data() + done, stat.size - done);
            if (read <= 0)
                Fail(QStringLiteral("«%1»: ").arg(QString::fromUtf8(stat.name)) +
                     ZipErrorText(zip_error_code_zip(zip_file_get_error(file.get()))));
            done += zip_uint64_t(read);
        }
        // One byte more is asked for, and only zero, the end of the data, is accepted: both a
        // surplus byte and a read error refuse the member.
        char extra = 0;
        if (zip_fread(file.get(), &extra, 1) != 0)
            Fail(QStringLiteral("«%1»: размер не тот, что записан в архиве")
                     .arg(QString::fromUtf8(stat.name)));
        return bytes;
    }

    Test ParseJson()
    {
        try {
            const QByteArray json = Inflate(zip_uint64_t(jsonIndex_));
            // Where the draft and the finished test part ways in reading. A parser's refusal is
            // thrown anew with the file's name in front.
            return draft_ ? DraftFromJson(json) : TestFromJson(json);
        } catch (const ETestFileError& error) {
            Fail(QString::fromUtf8(error.what()));
        }
    }

    void TakePicture(zip_uint64_t index, Test& test)
    {
        // Cuts the folder off, as test.json names pictures without it: "pictures/map.png" is
        // looked up as "map.png".
        const QString name = QString::fromUtf8(zip_get_name(archive_.get(), index, 0))
                                 .mid(int(std::char_traits<char>::length(kPictureFolder)));
        const auto it = test.pictures.find(name);
        if (it == test.pictures.end())
            Fail(QStringLiteral("рисунок «%1» не назван в test.json").arg(name));
        it->second = Inflate(index);
        // The bytes are checked once they are in the test; a refusal is given the file's name and
        // leaves no test behind, since Run does not return.
        try {
            CheckPicture(name, it->second);
        } catch (const ETestFileError& error) {
            Fail(QString::fromUtf8(error.what()));
        }
    }

    // A reference and not a copy: libzip reads from these very bytes until archive_ is closed.
    const QByteArray& zip_;
    QString fileName_;
    bool draft_;
    Archive archive_;
    zip_int64_t jsonIndex_ = -1;
};

// 1980-01-01 00:00, the first time a ZIP archive can state: not the
// clock's, whose time would make each writing of a test differ. Given as
// the archive's own date and time fields, so no time zone changes it.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// Midnight. The date above packs years since 1980, the month and the day into one number, here 33.
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint32_t kLevel = 6; // zlib's default, named so it never changes with libzip's
// A plain file with mode 0644; shifted by 16 bits it lands where IsLink looks for the type.
constexpr zip_uint32_t kRegularFile = 0100644;

// Holds a reference of its own to the buffer the archive is written into, because the finished
// bytes are read from it after the archive is gone.
class Writer {
public:
    Writer(QString fileName, bool draft) : fileName_(std::move(fileName)), draft_(draft) {}
    ~Writer()
    {
        // One reference is ours whether Open went through or failed at opening the archive, so one
        // release here fits both, also when an exception ends the run.
        if (source_ != nullptr)
            zip_source_free(source_);
    }
    // Two copies would release the same source twice.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    QByteArray Run(const Test& test)
    {
        // A draft skips only this check. All problems are joined into one message, a line for
        // each, so they can be mended together.
        if (const QStringList problems = draft_ ? QStringList() : TestProblems(test);
            !problems.isEmpty())
            Refuse(fileName_, problems.join(QLatin1Char('\n')));
        // Done before the archive is opened, so a refused picture costs no writing.
        for (const auto& [name, bytes] : test.pictures)
            CheckPicture(name, bytes);
        Open();
        Add(QLatin1String(kTestMember), TestToJson(test), ZIP_CM_DEFLATE);
        for (const auto& [name, bytes] : test.pictures)
            Add(QLatin1String(kPictureFolder) + name, bytes, ZIP_CM_STORE);
        return Close();
    }

private:
    // The error is passed as a pointer and read only when `ok` is false, after the calls that make
    // up `ok` have run, so it holds what they left there.
    void Check(bool ok, zip_error_t* error)
    {
        if (!ok)
            Refuse(fileName_, ZipErrorText(zip_error_code_zip(error)));
    }

    void Open()
    {
        zip_error_t error;
        zip_error_init(&error);
        // An empty buffer that libzip enlarges as it writes; truncating then starts a new archive
        // without looking for an old one in it.
        source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
        Check(source_ != nullptr, &error);
        archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error);
        Check(archive_ != nullptr, &error);
        // Opening gave our reference to the archive, and closing it drops that one. Without this
        // second reference the buffer would be freed before Close could read it.
        zip_source_keep(source_);
    }

    // Pictures are compressed already: they are stored as they are. Every
    // member gets the same time, method, level and attributes, so one test
    // always makes the same bytes: a pupils' copy made again from the
    // teacher's file has the hash its runs recorded.
    void Add(const QString& name, const QByteArray& bytes, zip_int32_t method)
    {
        // libzip takes no copy and reads the data only at closing, so the bytes must live until
        // then; the JSON passed in is a temporary. A growing vector moves the QByteArray objects,
        // not the data they point to.
        kept_.push_back(bytes);
        zip_source_t* member =
            zip_source_buffer(archive_, kept_.back().constData(), zip_uint64_t(bytes.size()), 0);
        Check(member != nullptr, zip_get_error(archive_));
        const zip_int64_t index =
            zip_file_add(archive_, name.toUtf8().constData(), member, ZIP_FL_ENC_UTF_8);
        // A successful add hands the source to the archive; after a failed one it is still ours
        // and must be freed before Check throws.
        if (index < 0)
            zip_source_free(member);
        Check(index >= 0, zip_get_error(archive_));
        const auto at = zip_uint64_t(index);
        // The calls stop at the first that fails, so the archive's error is that one's. Stored
        // members have no level to choose and get 0.
        Check(zip_set_file_compression(archive_, at, method,
                                       method == ZIP_CM_DEFLATE ? kLevel : 0) == 0 &&
                  zip_file_set_dostime(archive_, at, kDosTime, kDosDate, 0) == 0 &&
                  zip_file_set_external_attributes(archive_, at, 0, ZIP_OPSYS_UNIX,
                                                   kRegularFile << 16) == 0,
              zip_get_error(archive_));
    }

    // Compression and writing happen in zip_close, which also frees the archive if it succeeds. If
    // it fails the archive is still there and has to be discarded.
    QByteArray Close()
    {
        if (zip_close(archive_) != 0) {
            zip_discard(archive_);
            Refuse(fileName_, QStringLiteral("архив не собрался"));
        }
        zip_stat_t stat;
        // The source must be open to be read, and the size it states afterwards is that of the
        // finished archive.
        Check(zip_source_open(source_) == 0 && zip_source_stat(source_, &stat) == 0,
              zip_source_error(source_));
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_source_read(source_, bytes.data(), stat.size);
        zip_source_close(source_);
        // Compared after the source is closed, so a short read does not leave it open.
        Check(read == zip_int64_t(stat.size), zip_source_error(source_));
        return bytes;
    }

    QString fileName_;
    bool draft_;
    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
    // Keeps the data of the added members in place until Close has written them.
    std::vector<QByteArray> kept_;
};

} // namespace

Test ReadTestContainer(const QByteArray& zip, const QString& fileName)
{
    // The Reader lasts for this one expression, so the caller's bytes need to live no longer than
    // the call.
    return Reader(zip, fileName, false).Run();
}

QByteArray WriteTestContainer(const Test& test, const QString& fileName)
{
    return Writer(fileName, false).Run(test);
}

Test ReadDraftContainer(const QByteArray& zip, const QString& fileName)
{
    return Reader(zip, fileName, true).Run();
}

QByteArray WriteDraftContainer(const Test& test, const QString& fileName)
{
    // The draft flag lets an unfinished test through, yet its pictures are still checked and the
    // same members are written.
    return Writer(fileName, true).Run(test);
}
