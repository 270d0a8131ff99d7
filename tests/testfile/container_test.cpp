// The test file read back as written, and every kind of hostile or broken
// archive refused with a Russian message naming the file, before it is
// inflated where its headers already tell.
#include "testfile/pupilcopy.h"
#include "testfile/testcontainer.h"
#include "testfile/testfileerror.h"
#include "testfile/testfiles.h"
#include "testfile/testjson.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <unistd.h>

#include "files.h"
#include "testfixtures.h"
#include "thrownmessage.h"

namespace {

// RefusesHostileArchivesNamingTheFile spells this name out again in the prefix it expects, so the
// two must change together.
const QString kName = QStringLiteral("дроби.ztest");

// Callers search the returned message for a fragment of the reason, so a change of wording in the
// reader shows up as a failed search here.
std::string Refusal(const QByteArray& zip)
{
    return ThrownMessage<ETestFileError>([&] { ReadTestContainer(zip, kName); });
}

// The archive cases put these bytes in by hand as test.json, so the JSON stays right while the
// members around it are wrong.
QByteArray JsonOf(Test test) { return TestToJson(test); }

TEST(TestContainer, ReadsBackWhatItWrote)
{
    // The leading `::` is needed: a TEST body is a member of a class derived from testing::Test,
    // so a bare `Test` would name that base class and not the test file's type.
    const ::Test test = SampleTest();
    EXPECT_EQ(ReadTestContainer(WriteTestContainer(test, kName), kName), test);
}

// The same test makes the same bytes whenever and wherever it is written,
// so the hash of a pupils' copy made again from the teacher's file is the
// one its runs recorded; any change to the test changes them.
TEST(TestContainer, TheSameTestMakesTheSameBytesAtAnotherTime)
{
    const ::Test test = SampleTest();
    // Made before the wait and the change of zone, as the reference that every later archive is
    // compared with.
    const QByteArray first = WriteTestContainer(test, kName);
    // A ZIP time counts in two seconds, and a time zone shifts its hours.
    const std::time_t start = std::time(nullptr);
    // std::time gives whole seconds, so reaching start + 3 means that more than two real seconds
    // have passed: begun at 10.9, the loop ends at 13.0. That is enough to move a stamp counted in
    // steps of two seconds.
    while (std::time(nullptr) < start + 3)
        usleep(100'000);
    // The value is copied into a string because setenv may invalidate the pointer from getenv. The
    // pointer itself is afterwards only compared with null, to tell an unset TZ from an empty one.
    const char* zone = std::getenv("TZ");
    const std::string before = zone != nullptr ? zone : "";
    // POSIX writes the offset with the sign turned round, so UTC-14 is fourteen hours ahead of
    // UTC. tzset makes the C library take up the new value.
    setenv("TZ", "UTC-14", 1);
    tzset();
    const QByteArray later = WriteTestContainer(test, kName);
    const QByteArray copyLater = WriteTestContainer(PupilsCopy(test), kName);
    // The environment belongs to the whole process, so the zone is put back before anything is
    // compared; otherwise later tests would run fourteen hours ahead. A TZ that was unset is
    // removed again, not left as an empty string.
    zone != nullptr ? setenv("TZ", before.c_str(), 1) : unsetenv("TZ");
    tzset();
    EXPECT_EQ(later, first);
    // A copy made from the teacher's file read back is the copy made then.
    EXPECT_EQ(WriteTestContainer(PupilsCopy(ReadTestContainer(first, kName)), kName), copyLater);

    ::Test changed = test;
    // One added character in the second question must change both archives, the teacher's and the
    // pupils' copy.
    changed.questions[1].text.text += QStringLiteral("?");
    EXPECT_NE(WriteTestContainer(changed, kName), first);
    EXPECT_NE(WriteTestContainer(PupilsCopy(changed), kName), copyLater);
}

TEST(TestContainer, KeepsSevenDecimalsOfACredit)
{
    ::Test test = SampleTest();
    // A credit is a whole number of ten-millionths of a percent: 33.3333333 becomes 333,333,333
    // and -0.0000001 becomes -1, the smallest step below zero. Both must come back exactly, so a
    // decimal lost in the JSON would show.
    test.questions[1].answers[0].credit = CreditFromPercent(33.3333333);
    test.questions[1].answers[1].credit = CreditFromPercent(-0.0000001);
    const ::Test back = ReadTestContainer(WriteTestContainer(test, kName), kName);
    EXPECT_EQ(back.questions[1].answers[0].credit, 333'333'333);
    EXPECT_EQ(back.questions[1].answers[1].credit, -1);
}

TEST(TestFile, IsWrittenWholeAndReadBackFromDisk)
{
    TemporaryFolder folder;
    const QString path = QString::fromStdString((folder.path() / "t.ztest").string());
    // Other bytes already lie at the path, so the save has to replace a file and not merely create
    // one.
    WriteAll(path.toStdString(), "старое");
    WriteTestFile(SampleTest(), path);
    EXPECT_EQ(ReadTestFile(path), SampleTest());
    // The `{}` becomes a default-made directory_iterator, which is the end of the range, so the
    // distance is the number of entries. One entry means that t.ztest stands alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
        << "no temporary file is left beside it";
}

// A disk full to the last block: the save says so, and the test already
// there stays as it was.
TEST(TestFile, AFullDiskIsToldAndKeepsTheOldFile)
{
    TemporaryFolder folder;
    const std::string disk = (folder.path() / "disk").string();
    std::filesystem::create_directory(disk);
    // Mounting needs root, so for another user the check stops before the command is run.
    // GTEST_SKIP returns from the test, and at that point there is nothing to unmount.
    if (geteuid() != 0 ||
        std::system(("mount -t tmpfs -o size=16k tmpfs '" + disk + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    const QString path = QString::fromStdString(disk + "/t.ztest");
    // The first save has to fit into the 16 KiB; it is the file that must survive the second one.
    WriteTestFile(SampleTest(), path);
    // dd writes until no space is left and then fails, which is the purpose here, so its status is
    // not looked at.
    std::system(("dd if=/dev/zero of='" + disk + "/filler' bs=1k 2>/dev/null").c_str());
    ::Test changed = SampleTest();
    changed.title = QStringLiteral("Изменённый");
    const std::string message =
        ThrownMessage<ETestFileError>([&] { WriteTestFile(changed, path); });
    ::Test kept;
    // An exception leaving the test here would skip the umount below. If the read fails, `kept`
    // stays an empty Test and the last comparison reports it.
    try {
        kept = ReadTestFile(path);
    } catch (const ETestFileError&) {
    }
    // Unmounted before `folder` goes out of scope, while the message and the test read back are
    // already held in memory.
    std::system(("umount '" + disk + "'").c_str());
    EXPECT_NE(message.find("на диске нет места"), std::string::npos) << message;
    EXPECT_EQ(kept, SampleTest());
}

TEST(TestFile, RefusesALinkAFolderAndAnOversizedFile)
{
    TemporaryFolder folder;
    const std::filesystem::path real = folder.path() / "real.ztest";
    WriteTestFile(SampleTest(), QString::fromStdString(real.string()));
    std::filesystem::create_symlink(real, folder.path() / "link.ztest");
    std::filesystem::create_directory(folder.path() / "folder.ztest");
    const std::filesystem::path big = folder.path() / "big.ztest";
    WriteAll(big, "");
    // One byte over the limit, so a check that is off by one would let the file through.
    std::filesystem::resize_file(big, kMaxTestFileBytes + 1); // sparse
    // Each file name goes with a fragment of the reason its refusal must give. missing.ztest is
    // deliberately never created.
    const std::pair<const char*, const char*> cases[] = {{"link.ztest", "ссылка"},
                                                         {"folder.ztest", "папка"},
                                                         {"missing.ztest", "не найден"},
                                                         {"big.ztest", "больше 128 МиБ"}};
    for (const auto& [name, reason] : cases) {
        const QString path = QString::fromStdString((folder.path() / name).string());
        const std::string message = ThrownMessage<ETestFileError>([&] { ReadTestFile(path); });
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
}

// `reason` is a fragment that the refusal must contain; `what` only labels a failed expectation.
struct Hostile {
    const char* what;
    QByteArray zip;
    const char* reason;
};

std::vector<Hostile> HostileArchives()
{
    const QByteArray json = JsonOf(SampleTest());
    // These two are the pictures that the sample's JSON names. With both present an archive is
    // complete, so a case that adds one member fails for that member alone.
    const ZipMember jpeg{"pictures/pie.jpg", SampleJpeg(), false, {}};
    const ZipMember png{"pictures/quarter.png", PngHeader(64, 64), false, {}};
    // Most rows change one thing in a complete archive. In the link row the mode 0120777 carries
    // the POSIX file type of a symbolic link, and the member's bytes are the link's target.
    std::vector<Hostile> cases = {
        {"not a ZIP", "это просто текст, а не архив", "не архив ZIP"},
        {"an empty file", "", "не архив ZIP"},
        {"no test.json", MakeZip({jpeg, png}), "нет test.json"},
        {"a member climbing out", MakeZip({{"test.json", json}, jpeg, png, {"../../.bashrc", "x"}}),
         "«..»"},
        {"a member climbing out inside",
         MakeZip({{"test.json", json}, jpeg, png, {"pictures/../../x", "x"}}), "«..»"},
        {"an absolute member", MakeZip({{"test.json", json}, jpeg, png, {"/etc/passwd", "x"}}),
         "абсолютным"},
        {"a drive letter", MakeZip({{"test.json", json}, jpeg, png, {"C:/x", "x"}}), "абсолютным"},
        {"a link",
         MakeZip(
             {{"test.json", json}, jpeg, {"pictures/quarter.png", "/etc/passwd", false, 0120777}}),
         "ссылка"},
        {"an unknown member", MakeZip({{"test.json", json}, jpeg, png, {"run.sh", "x"}}),
         "не бывает"},
        {"a picture not listed",
         MakeZip({{"test.json", json}, jpeg, png, {"pictures/extra.png", PngHeader(4, 4)}}),
         "не назван"},
        {"a listed picture missing", MakeZip({{"test.json", json}, jpeg}),
         "«quarter.png» нет в архиве"},
        {"a huge PNG",
         MakeZip({{"test.json", json},
                  jpeg,
                  {"pictures/quarter.png", PngHeader(9000, 9000), false, {}}}),
         "слишком велик"},
        {"a PNG that is a JPEG",
         MakeZip({{"test.json", json}, jpeg, {"pictures/quarter.png", SampleJpeg(), false, {}}}),
         "не того вида"},
        {"a broken JPEG header",
         MakeZip(
             {{"test.json", json}, {"pictures/pie.jpg", SampleJpeg().left(40), false, {}}, png}),
         "pie.jpg"},
        {"test.json not JSON", MakeZip({{"test.json", "{oops"}, jpeg, png}), "не JSON"},
    };
    // A member that inflates beyond any test: 64 MiB of zeros.
    cases.push_back(
        {"a bomb by ratio",
         MakeZip({{"test.json", json}, jpeg, png, {"pictures/z.png", QByteArray(64 << 20, '\0')}}),
         "распаковывается"});
    // A member whose headers claim 3 GB: refused before a byte is inflated.
    QByteArray claimed = MakeZip({{"test.json", json}, jpeg, png});
    // The finished archive is altered in place, so the real data stays small and only the stated
    // size is 3,000,000,000. That number still fits an unsigned 32-bit field.
    StateSize(claimed, "test.json", 3'000'000'000U);
    cases.push_back({"a member stated as gigabytes", claimed, "распаковывается"});
    // A member whose headers understate it: refused when it inflates to more.
    QByteArray understated = MakeZip({{"test.json", json + QByteArray(100'000, ' ')}, jpeg, png});
    // JSON allows trailing blanks, so the 100,000 spaces leave the text valid, and the stated 1000
    // bytes are the only thing wrong.
    StateSize(understated, "test.json", 1000);
    cases.push_back({"a member inflating past its stated size", understated, "test.json"});
    return cases;
}

TEST(TestContainer, RefusesHostileArchivesNamingTheFile)
{
    for (const Hostile& c : HostileArchives()) {
        const std::string message = Refusal(c.zip);
        // rfind with position 0 can match only at the very start, so this checks that the message
        // begins with the file's name. The reason may stand anywhere.
        EXPECT_EQ(message.rfind("Файл теста «дроби.ztest»: ", 0), 0u) << c.what << ": " << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    }
}

TEST(TestContainer, RefusesTooManyMembersAndTooMuchInAll)
{
    std::vector<ZipMember> many{{"test.json", JsonOf(SampleTest())}};
    // With test.json already in the list, kMaxTestMembers pictures make one member more than the
    // limit.
    for (int i = 0; i < kMaxTestMembers; ++i)
        many.push_back({"pictures/" + QByteArray::number(i) + ".png", {}, false, {}});
    EXPECT_NE(Refusal(MakeZip(many)).find("файлов"), std::string::npos);

    // Three members stating 100 MB each, within the ratio of their 1 MiB
    // compressed, are too much together: refused before any is inflated.
    QByteArray noise(1 << 20, '\0');
    // A fixed seed gives the same noise on every run. The arithmetic wraps at 32 bits by design,
    // and the top byte is taken because the low bits of such a generator repeat quickly. Noise
    // hardly compresses, so about 1 MiB of each member remains.
    std::uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245 + 12345;
        byte = char(state >> 24);
    }
    std::vector<ZipMember> large{{"test.json", JsonOf(SampleTest())}};
    for (int i = 0; i < 3; ++i)
        large.push_back({"pictures/" + QByteArray::number(i) + ".gif", noise, true, {}});
    QByteArray zip = MakeZip(large);
    // 100,000,000 stated over 1,048,576 bytes is a ratio of about 95. Three members state
    // 300,000,000 together, above the 268,435,456 bytes of 256 MiB, so only the total can be the
    // reason.
    for (int i = 0; i < 3; ++i)
        StateSize(zip, "pictures/" + QByteArray::number(i) + ".gif", 100'000'000);
    EXPECT_NE(Refusal(zip).find("больше 256 МиБ"), std::string::npos) << Refusal(zip);
}

} // namespace
