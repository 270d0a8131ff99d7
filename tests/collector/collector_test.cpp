// The collector's steps, in process: what it takes over, refuses or leaves
// waiting, its journal's lines, and what it settles when started again
// after a kill left its work half done.
#include "collector/collector.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "collectorfixture.h"
#include "core/runrecord/runrecord.h"

namespace {

using namespace std::chrono_literals;

// The same instant appears in three forms in these tests: 1797708694123 ms here, 1797708694 s with
// 123000000 ns as a file time, and the text ending in 34.123Z in journal lines. The 123 ms are not
// zero, so a time cut to whole seconds anywhere on the way fails a comparison.
const WallTime kSeen =
    WallTime(std::chrono::milliseconds(1797708694123)); // 2026-12-19T19:31:34.123Z

// Starts collectors with a fixed clock and gathers the texts they report. The callback holds a
// pointer to this object, so a Logged must be declared before its collectors, outlive them and
// stay where it is.
struct Logged {
    std::vector<std::string> said;

    // The clock gives the same `now` at each call, so a test can compare journal times for
    // equality. Pass another value to tell the clock's time from a time read off a file.
    Collector Start(const ClassFolderOnDisk& folder, WallTime now = kSeen)
    {
        return Collector(
            folder.path(), [this](const std::string& text) { said.push_back(text); },
            [now] { return now; });
    }
};

// Journal lines hold the hash as a std::string, so the result of EntryHash is converted before
// comparing.
std::string Hash(const std::string& bytes) { return EntryHash(bytes).toStdString(); }

// Handing files to other owners takes root, so the test that needs two owners skips itself when
// this is false.
bool IsRoot() { return ::geteuid() == 0; }

// A file in new/ owned by `uid`, as a pupil's delivery is (root only).
void Chown(const std::filesystem::path& path, uid_t uid)
{
    // lchown changes a link itself and not its target. A failed ASSERT leaves only this helper,
    // and the calling test runs on with the owner unchanged. The group gets the same number as the
    // user.
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0);
}

// One case of the table below: how to make the thing in new/, and what the journal must then say
// of it.
struct Planted {
    const char* what;
    // Puts the thing under `name` into `folder`.
    void (*plant)(const std::filesystem::path& path);
    const char* reason; // nullptr: taken
    // The size expected in the journal line. An empty file gives 0, which differs from nullopt:
    // that means the line has no size, as for links, FIFOs and folders.
    std::optional<std::uint64_t> size;
};

// The limit is tested from both sides: 65536 bytes are taken, 65537 are refused, and the refusal
// still records the size. The two links share one reason whether or not their target exists. The
// lambdas capture nothing, as they must to convert to plain function pointers.
const Planted kPlanted[] = {
    {"a regular file", [](const std::filesystem::path& p) { WriteAll(p, EntryBytes(1)); }, nullptr,
     EntryBytes(1).size()},
    {"an empty file", [](const std::filesystem::path& p) { WriteAll(p, ""); }, nullptr, 0},
    {"a file of exactly 64 KiB",
     [](const std::filesystem::path& p) { WriteAll(p, std::string(65536, 'x')); }, nullptr, 65536},
    {"a file over 64 KiB",
     [](const std::filesystem::path& p) { WriteAll(p, std::string(65537, 'x')); },
     "файл больше 64 КиБ", 65537},
    {"a symbolic link",
     [](const std::filesystem::path& p) { std::filesystem::create_symlink("/etc/passwd", p); },
     "символическая ссылка", std::nullopt},
    {"a link to nowhere",
     [](const std::filesystem::path& p) { std::filesystem::create_symlink("/nonexistent", p); },
     "символическая ссылка", std::nullopt},
    {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); },
     "не обычный файл (канал или устройство)", std::nullopt},
    {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
     "папка, а не файл", std::nullopt},
};

TEST(CollectorSteps, TakesRegularFilesAndRefusesAndRemovesAnythingElse)
{
    // Each case gets a fresh folder, so its journal must hold exactly one line.
    for (const Planted& planted : kPlanted) {
        SCOPED_TRACE(planted.what);
        ClassFolderOnDisk folder;
        const std::string name = EntryName(1);
        planted.plant(folder.newFolder() / name);
        // Read before Work(), which removes the file from new/. Refused cases are not read at all:
        // opening a FIFO for reading would block until someone writes to it.
        const std::string bytes = planted.reason ? "" : ReadAll(folder.newFolder() / name);
        Logged run;
        Collector collector = run.Start(folder);
        // Work() returns how many files it took, and refusals do not count. There is no Notice()
        // here: a file lying in new/ before the start is found without one.
        EXPECT_EQ(collector.Work(), planted.reason ? 0 : 1);

        EXPECT_TRUE(folder.NewNames().empty());
        const std::vector<JournalLine> lines = folder.Journal();
        // ASSERT rather than EXPECT, because the lines below index the first element.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].name, name);
        EXPECT_EQ(lines[0].at, kSeen);
        EXPECT_EQ(lines[0].uid, ::getuid());
        EXPECT_EQ(lines[0].size, planted.size);
        // A copy in progress has a hidden name in cur/, so none may be left once Work() returns.
        EXPECT_TRUE(folder.HiddenNames().empty());
        if (planted.reason) {
            EXPECT_EQ(lines[0].event, JournalEvent::Refused);
            EXPECT_EQ(lines[0].reason, planted.reason);
            // None of these refusals carries a hash, not even that of the oversized file, though
            // its size is known.
            EXPECT_TRUE(lines[0].sha256.empty());
            EXPECT_TRUE(folder.KeptNames().empty());
        } else {
            EXPECT_EQ(lines[0].event, JournalEvent::Taken);
            EXPECT_EQ(lines[0].sha256, Hash(bytes));
            EXPECT_EQ(folder.KeptNames(), std::vector<std::string>{name});
            EXPECT_EQ(folder.Kept(name), bytes);
            const auto mode = std::filesystem::status(folder.curFolder() / name).permissions();
            // The kept copy is writable by its owner, readable by the group and closed to everyone
            // else.
            EXPECT_EQ(mode, std::filesystem::perms(0640));
        }
    }
    EXPECT_TRUE(std::filesystem::exists("/etc/passwd")); // a link's target is left alone
}

TEST(CollectorSteps, RefusesNamesThatAreNoDelivery)
{
    // The bytes are those of a good entry, so only the name can cause the refusal. The third name
    // stops after the test code and lacks the user part; the last has the record suffix, but what
    // precedes it is no delivery name.
    for (const std::string name : {"notes.txt", ".hidden", "1765815000.M1P1R0.pc.13", "x.run"}) {
        SCOPED_TRACE(name);
        ClassFolderOnDisk folder;
        folder.Put(name, EntryBytes(1));
        Logged run;
        run.Start(folder).Work();
        EXPECT_TRUE(folder.NewNames().empty());
        ASSERT_EQ(folder.Journal().size(), 1u);
        EXPECT_EQ(folder.Journal()[0].reason, "имя файла не похоже на имя сданного результата");
        EXPECT_TRUE(folder.KeptNames().empty());
    }
}

TEST(CollectorSteps, TakesANameOnceAndKeepsTheFirstCopy)
{
    ClassFolderOnDisk folder;
    const std::string name = EntryName(1);
    folder.Put(name, EntryBytes(1));
    Logged run;
    Collector collector = run.Start(folder);
    collector.Work();

    // The same bytes again (a pupil's outbox delivering after a crash): gone
    // without a line. Other bytes: refused.
    folder.Put(name, EntryBytes(1));
    // The file came after the start, so the collector is told its name before the next Work().
    collector.Notice({name});
    EXPECT_EQ(collector.Work(), 0);
    EXPECT_EQ(folder.Journal().size(), 1u);
    EXPECT_TRUE(folder.NewNames().empty());

    // Only the last value differs from the first delivery, 100 instead of 57, which is enough to
    // make it another file under a taken name.
    folder.Put(name, "15.01.06\r\nУченик 1\r\n12\r\n94\r\n100\r\n");
    collector.Notice({name});
    EXPECT_EQ(collector.Work(), 0);
    const std::vector<JournalLine> lines = folder.Journal();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].event, JournalEvent::Refused);
    EXPECT_EQ(lines[1].reason, "имя уже принято");
    // Unlike the refusals by file type, this one records the hash, here of the new bytes and not
    // of the copy that was kept.
    EXPECT_EQ(lines[1].sha256, Hash("15.01.06\r\nУченик 1\r\n12\r\n94\r\n100\r\n"));
    EXPECT_TRUE(folder.NewNames().empty());
    EXPECT_EQ(folder.Kept(name), EntryBytes(1));
}

TEST(CollectorSteps, TakesARecordAfterItsEntryAndALoneRecordByItself)
{
    ClassFolderOnDisk folder;
    const std::string entry = EntryName(1);
    const std::string lone = EntryName(2) + ".run";
    // Listed in any order: the entry still goes first.
    folder.Put(entry + ".run", RecordBytes(entry, true));
    folder.Put(entry, EntryBytes(1));
    folder.Put(lone, RecordBytes(EntryName(2), false));
    Logged run;
    EXPECT_EQ(run.Start(folder).Work(), 3);
    // KeptNames() is sorted. An entry's name is a prefix of its record's name and so comes first,
    // and the second delivery has a later second in its name.
    EXPECT_EQ(folder.KeptNames(), (std::vector<std::string>{entry, entry + ".run", lone}));
    EXPECT_TRUE(folder.NewNames().empty());
    for (const JournalLine& line : folder.Journal())
        EXPECT_EQ(line.event, JournalEvent::Taken) << line.name;
}

TEST(CollectorSteps, ARecordWaitsForItsEntry)
{
    ClassFolderOnDisk folder;
    const std::string entry = EntryName(1);
    folder.Put(entry + ".run", RecordBytes(entry, true));
    Logged run;
    Collector collector = run.Start(folder);
    EXPECT_EQ(collector.Work(), 0);
    // A second pass changes nothing: a waiting record stays in new/ and gets no journal line
    // however often Work() runs.
    EXPECT_EQ(collector.Work(), 0);
    EXPECT_EQ(folder.NewNames(), std::vector<std::string>{entry + ".run"});
    EXPECT_TRUE(folder.Journal().empty());

    folder.Put(entry, EntryBytes(1));
    collector.Notice({entry});
    // Two are taken although only the entry was announced, so the collector must go back to the
    // waiting record by itself once its entry is in.
    EXPECT_EQ(collector.Work(), 2);
    EXPECT_TRUE(folder.NewNames().empty());
    EXPECT_EQ(folder.TakenCounts(), (std::map<std::string, int>{{entry, 1}, {entry + ".run", 1}}));
}

TEST(CollectorSteps, ARecordOfARefusedEntryIsRefused)
{
    ClassFolderOnDisk folder;
    const std::string entry = EntryName(1);
    // A FIFO under the entry's name makes sure the entry is refused. Its record must then be
    // refused in the same pass instead of waiting for an entry that was turned away.
    ASSERT_EQ(::mkfifo((folder.newFolder() / entry).c_str(), 0666), 0);
    folder.Put(entry + ".run", RecordBytes(entry, true));
    Logged run;
    run.Start(folder).Work();
    const std::vector<JournalLine> lines = folder.Journal();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].name, entry + ".run");
    EXPECT_EQ(lines[1].reason, "результат этой записи хода не принят");
    EXPECT_TRUE(folder.NewNames().empty());
}

TEST(CollectorSteps, RefusesARecordWhoseOwnerIsNotTheEntrysOwner)
{
    if (!IsRoot())
        GTEST_SKIP() << "files of two owners need root";
    ClassFolderOnDisk folder;
    const std::string entry = EntryName(1);
    folder.Put(entry, EntryBytes(1));
    // The numbers need no accounts on the machine, since lchown takes any uid. What matters is
    // that 1001 and 1002 differ.
    Chown(folder.newFolder() / entry, 1001);
    Logged run;
    Collector collector = run.Start(folder);
    collector.Work();
    // A classmate plants a record for it, before or after it was taken.
    folder.Put(entry + ".run", RecordBytes(entry, true));
    Chown(folder.newFolder() / (entry + ".run"), 1002);
    collector.Notice({entry + ".run"});
    collector.Work();
    const std::vector<JournalLine> lines = folder.Journal();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].uid, 1001u);
    EXPECT_EQ(lines[1].uid, 1002u);
    EXPECT_EQ(lines[1].event, JournalEvent::Refused);
    EXPECT_EQ(lines[1].reason, "запись хода сдана не тем пользователем, что сдал результат");
    EXPECT_EQ(folder.KeptNames(), std::vector<std::string>{entry});
    // The owner's own record is still taken.
    folder.Put(entry + ".run", RecordBytes(entry, true));
    Chown(folder.newFolder() / (entry + ".run"), 1001);
    collector.Notice({entry + ".run"});
    // A refusal does not use up the name: the same record, now owned by 1001 like its entry, is
    // taken. Only a name that was taken blocks later files.
    EXPECT_EQ(collector.Work(), 1);
}

TEST(CollectorSteps, TheFirstSightCountsAndSurvivesARestart)
{
    ClassFolderOnDisk folder;
    const std::string name = EntryName(1);
    folder.Put(name, EntryBytes(1));
    // A kill after the copy was renamed into cur/, before its line: the copy
    // keeps the time it was first seen.
    std::filesystem::create_directory(folder.curFolder());
    // Set explicitly because the umask shapes the mode of a new folder, and the collector refuses
    // to start on a cur/ with mode 0755.
    std::filesystem::permissions(folder.curFolder(), std::filesystem::perms(0750));
    WriteAll(folder.curFolder() / name, EntryBytes(1));
    // Only the modification time is set, to kSeen; the access time is left as it is. This has to
    // follow WriteAll, since writing would set the time anew.
    const timespec times[2] = {{0, UTIME_OMIT}, {1797708694, 123000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder.curFolder() / name).c_str(), times, 0), 0);
    Logged run;
    // The clock runs an hour ahead, so a line dated kSeen can only have its time from the copy in
    // cur/.
    run.Start(folder, kSeen + 1h).Work();
    ASSERT_EQ(folder.Journal().size(), 1u);
    EXPECT_EQ(folder.Journal()[0].at, kSeen);
    EXPECT_EQ(folder.Journal()[0].event, JournalEvent::Taken);
    EXPECT_TRUE(folder.NewNames().empty());
}

TEST(CollectorRestart, SettlesWhatAKillLeft)
{
    ClassFolderOnDisk folder;
    const std::string done = EntryName(1); // journalled, its new/ file not yet removed
    const std::string copied = EntryName(2); // in cur/, no line yet
    const std::string partly = EntryName(3); // only a .part
    const std::string kept = EntryName(4); // in cur/, no line, gone from new/
    for (int number : {1, 2, 3})
        folder.Put(EntryName(number), EntryBytes(number));
    {
        // This collector goes away without a Work(), so all three files stay in new/. The scope
        // must end before the next start, as two collectors cannot hold one folder.
        Logged run;
        Collector collector = run.Start(folder);
        collector.Notice({done});
    }
    std::filesystem::create_directories(folder.curFolder());
    std::filesystem::permissions(folder.curFolder(), std::filesystem::perms(0750));
    JournalLine line{kSeen, JournalEvent::Taken,  ::getuid(),          "ivanov",
                     done,  EntryBytes(1).size(), Hash(EntryBytes(1)), {}};
    WriteAll(folder.curFolder() / done, EntryBytes(1));
    WriteAll(folder.curFolder() / copied, EntryBytes(2));
    // The first five bytes under the hidden name of a copy in progress, as if the kill came in
    // mid-write.
    WriteAll(folder.curFolder() / ("." + partly + ".part"), EntryBytes(3).substr(0, 5));
    WriteAll(folder.curFolder() / kept, EntryBytes(4));
    // The line of `done`, and half a line after it.
    WriteAll(folder.curFolder() / kJournalFile,
             JournalLineText(line) + JournalLineText(line).substr(0, 40));

    Logged run;
    Collector collector = run.Start(folder);
    collector.Work();
    EXPECT_TRUE(folder.NewNames().empty());
    EXPECT_TRUE(folder.HiddenNames().empty());
    // `done` counts once, so its line was not written again. `kept` is absent: with no file in
    // new/ it gets no line. Refused names would show up here with a count of 0, so the match also
    // rules out refusals.
    EXPECT_EQ(folder.TakenCounts(),
              (std::map<std::string, int>{{done, 1}, {copied, 1}, {partly, 1}}));
    // Nothing is skipped, so the 40 characters of the broken line were cut off before new lines
    // were added. Otherwise the next line would have joined them and been lost.
    EXPECT_EQ(ReadJournal(folder.JournalText()).skipped, 0);
    // The third file must be whole, copied anew from new/ and not continued or kept from its
    // five-byte part.
    for (int number : {1, 2, 3, 4})
        EXPECT_EQ(folder.Kept(EntryName(number)), EntryBytes(number));
    // The kept file's name stays taken: another file under it is refused.
    folder.Put(kept, "other");
    collector.Notice({kept});
    collector.Work();
    EXPECT_EQ(folder.Journal().back().reason, "имя уже принято");
    EXPECT_EQ(folder.Kept(kept), EntryBytes(4));
}

TEST(CollectorRestart, ACopyWithoutItsLineGoesWhenItsFileIsRefusedNow)
{
    // Kept before a kill, and its file in new/ replaced by a link since.
    ClassFolderOnDisk folder;
    const std::string name = EntryName(1);
    std::filesystem::create_directory(folder.curFolder());
    std::filesystem::permissions(folder.curFolder(), std::filesystem::perms(0750));
    WriteAll(folder.curFolder() / name, EntryBytes(1));
    std::filesystem::create_symlink("/etc/passwd", folder.newFolder() / name);
    Logged run;
    run.Start(folder).Work();
    // A copy without a line stays only while nothing in new/ speaks against it. Here the name ends
    // up refused in the journal, so the copy has to go too.
    EXPECT_TRUE(folder.KeptNames().empty());
    EXPECT_TRUE(folder.NewNames().empty());
    ASSERT_EQ(folder.Journal().size(), 1u);
    EXPECT_EQ(folder.Journal()[0].reason, "символическая ссылка");
}

TEST(CollectorRestart, RefusesACurFolderOpenToAllAndASecondCollector)
{
    ClassFolderOnDisk folder;
    Logged run;
    {
        Collector first = run.Start(folder);
        // Thrown while `first` is alive. The scope then ends, so the next start fails over the
        // folder's mode and not over a second collector.
        EXPECT_THROW(run.Start(folder), CollectorError);
    }
    std::filesystem::permissions(folder.curFolder(), std::filesystem::perms(0755));
    EXPECT_THROW(run.Start(folder), CollectorError);
    std::filesystem::remove_all(folder.newFolder());
    EXPECT_THROW(run.Start(folder), CollectorError);
}

TEST(CollectorJournal, WritesTheAgreedLines)
{
    const JournalLine taken{kSeen, JournalEvent::Taken,  1001, "ivanov", "1.M2P3R4.pc.13.ivanov",
                            123,   std::string(64, 'f'), {}};
    EXPECT_EQ(JournalLineText(taken),
              "{\"v\":1,\"at\":\"2026-12-19T19:31:34.123Z\",\"event\":\"taken\",\"uid\":1001,"
              "\"user\":\"ivanov\",\"name\":\"1.M2P3R4.pc.13.ivanov\",\"size\":123,\"sha256\":\"" +
                  std::string(64, 'f') + "\"}\n");
    JournalLine refused = taken;
    refused.event = JournalEvent::Refused;
    // One name with each kind of character that needs care in JSON: a quote, a backslash, a
    // newline and a byte that is not valid UTF-8. The first three come out escaped, and the byte
    // 0xFF becomes U+FFFD, written as EF BF BD.
    refused.name = "a\"b\\c\nd\xff";
    // A missing size and an empty hash leave their keys out of the line altogether, as an empty
    // reason does in the taken line.
    refused.size.reset();
    refused.sha256.clear();
    refused.reason = "символическая ссылка";
    EXPECT_EQ(JournalLineText(refused),
              "{\"v\":1,\"at\":\"2026-12-19T19:31:34.123Z\",\"event\":\"refused\",\"uid\":1001,"
              "\"user\":\"ivanov\",\"name\":\"a\\\"b\\\\c\\u000ad\xef\xbf\xbd\","
              "\"reason\":\"символическая ссылка\"}\n");
    // Read back, damaged and cut-off lines skipped.
    const std::string text = JournalLineText(taken) + "{\"v\":2}\n" + "not json\n" +
                             JournalLineText(refused) + JournalLineText(taken).substr(0, 30);
    const JournalReading reading = ReadJournal(text);
    // Of five pieces two are good. The other version number, the text that is no JSON and the
    // 30-character tail make up the three skipped.
    ASSERT_EQ(reading.lines.size(), 2u);
    EXPECT_EQ(reading.lines[0], taken);
    // The refused line is not compared as a whole: its name was written with U+FFFD in place of
    // 0xFF, so it does not read back equal.
    EXPECT_EQ(reading.lines[1].event, JournalEvent::Refused);
    EXPECT_EQ(reading.lines[1].reason, "символическая ссылка");
    EXPECT_EQ(reading.skipped, 3);
    // The length up to the end of the last complete line, without the 30 characters of the tail.
    // Damaged lines that end in a newline still count towards it.
    EXPECT_EQ(reading.wholeLength, text.size() - 30);
}

} // namespace
