/*
 * Moves deliveries from new/ into cur/ batch by batch and keeps the journal in step with both.
 * Work examines each noted name, Keep writes the copies of those accepted, and Commit journals the
 * outcome and then empties new/. A Batch holds what is decided but not yet journalled, so lookups
 * consult it along with taken_ and refused_, which change at run time once the lines are flushed.
 * The constructor rebuilds those two from the journal before it compares cur/ with them. A name
 * whose step fails stays in noticed_ and is tried again by the next Work.
 */
#include "collector/collector.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <thread>

#include "core/runrecord/runrecord.h"
#include "reading/classfolderreader.h"
#include "reading/runmatch.h"
#include "saving/classfolder.h"
#include "saving/deliveryname.h"

namespace {

// Files taken over between two flushes of the journal: enough to share the
// flushes at a class's rush, few enough that a kill redoes little.
constexpr std::size_t kBatch = 256;

constexpr std::string_view kRecordSuffix = ".run";
constexpr std::string_view kPartSuffix = ".part";

// The readers' caps (an entry, a record): a file over them is no delivery.
constexpr std::uint64_t kCap = std::max<std::uint64_t>(kMaxEntryFile, kMaxRunRecordFile);

// Only Take and Refuse lead to a journal line. Gone and Skip drop the name from noticed_, while
// Wait keeps it there, so the next Work examines it again.
enum class Verdict {
    Gone, // no longer in new/
    Wait, // left in new/ for later
    Skip, // refused before and unchanged since
    Take, // kept in cur/ and journalled
    Drop, // the very bytes taken under this name before: removed quietly
    Refuse, // journalled as refused and removed
};

// Whether a run record names its entry's bytes: then it belongs to an
// entry, which it waits for; otherwise (a run of a pupils' copy) it stands
// for itself.
bool NamesEntryBytes(const std::string& record)
{
    // Text that is not valid JSON parses to an empty object, so a malformed record counts as one
    // that names no entry.
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(record)).object();
    return object.value("entry").toObject().contains("sha256");
}

std::string KindRefusal(FileKind kind)
{
    switch (kind) {
    case FileKind::SymbolicLink: return "символическая ссылка";
    case FileKind::Directory: return "папка, а не файл";
    case FileKind::Regular: return {};
    case FileKind::Other: break;
    }
    return "не обычный файл (канал или устройство)";
}

// An empty result means the failure may pass: Examine then leaves the file in new/ and tries later
// instead of refusing it.
std::string FailureRefusal(OpenFailure failure)
{
    switch (failure) {
    case OpenFailure::SymbolicLink: return KindRefusal(FileKind::SymbolicLink);
    case OpenFailure::Directory: return KindRefusal(FileKind::Directory);
    case OpenFailure::NotRegularFile: return KindRefusal(FileKind::Other);
    case OpenFailure::AccessDenied: return "нет прав на чтение";
    default: return {};
    }
}

const std::string kTooBig = "файл больше 64 КиБ";

// The longest result is 1 + 240 + 5 = 246 bytes. The leading dot and the suffix are both what
// SettleCur looks for when it clears leftovers.
std::string PartName(const std::string& name)
{
    // Cut so that "." + name + ".part" stays within the 255 bytes of a name.
    return "." + name.substr(0, 240) + std::string(kPartSuffix);
}

// Flushes at once from several threads: the file system commits flushes
// that wait together in one go, so a burst costs a few commits, not one
// per file (and no other program's files are flushed).
constexpr std::size_t kFlushThreads = 16;

// Flushes each of `paths` whose error is still none, noting failures.
void FlushTogether(const std::vector<std::string>& paths, std::vector<FileError>& errors)
{
    // Each thread takes every sixteenth path: with 40 paths, thread 0 flushes 0, 16 and 32, and
    // thread 8 flushes 8 and 24. No index belongs to two threads, so `errors` needs no lock, but
    // it must be as long as `paths`. `first` is captured by value because the loop goes on
    // changing it.
    std::vector<std::thread> threads;
    for (std::size_t first = 0; first < std::min(kFlushThreads, paths.size()); ++first) {
        threads.emplace_back([&, first] {
            for (std::size_t i = first; i < paths.size(); i += kFlushThreads) {
                if (!errors[i])
                    errors[i] = FlushFile(paths[i]);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

// What Examine found out about one file. `line` is filled in step by step, and `bytes` matters
// only for Take, where Keep writes exactly the bytes that were hashed.
struct Collector::Decision {
    Verdict verdict = Verdict::Wait;
    JournalLine line;
    std::string bytes;
};

// The outcome of one batch before it is final. `taken` is provisional during examination and is
// rebuilt after Keep from the files really kept. The stamp beside each removal goes into stuck_ if
// the file cannot be removed.
struct Collector::Batch {
    std::vector<JournalLine> lines;
    std::vector<std::pair<std::string, FileStamp>> removals; // from new/, after the lines
    std::map<std::string, Taken> taken;
    std::set<std::string> refused;
    bool kept = false;
};

// The order matters: the journal is opened and locked before anything in cur/ is removed, taken_
// is filled before SettleCur relies on it, and NoticeAll comes last so that the earlier times
// SettleCur restores are not replaced.
Collector::Collector(std::string folder, Say say, Clock clock)
    : folder_(std::move(folder)), new_(folder_ + "/new"), cur_(folder_ + "/cur"),
      say_(std::move(say)), clock_(std::move(clock))
{
    if (!FolderMode(new_))
        throw CollectorError("В папке класса «" + folder_ + "» нет папки «new».");
    if (!FolderMode(cur_)) {
        if (const FileError error = MakeGroupFolder(cur_))
            throw CollectorError("Папка «" + cur_ + "» не создаётся: " + error.reason);
        say_("Создана папка «" + cur_ + "» (права 0750).");
    }
    // Read again so that a folder just made is checked like an old one. The mask 07 picks the bits
    // for other users: 0750 gives 0 and passes, 0755 gives 5 and is turned down.
    const std::optional<unsigned> mode = FolderMode(cur_);
    if (!mode || (*mode & 07) != 0)
        throw CollectorError("Папка «" + cur_ +
                             "» открыта для всех пользователей: ученики прочли бы журнал. "
                             "Закройте её: chmod 0750 «" +
                             cur_ + "».");
    OpenJournal();
    ReadJournalBack();
    SettleCur();
    NoticeAll();
}

Collector::~Collector()
{
    if (journal_ != kNoFile)
        SystemFiles().Close(journal_);
}

void Collector::OpenJournal()
{
    FileError error;
    // The leading :: calls the free function; without it the name would mean this method.
    journal_ = ::OpenJournal(cur_ + "/" + kJournalFile, error);
    if (error.kind == FileErrorKind::Busy)
        throw CollectorError("С папкой «" + folder_ + "» уже работает другой сборщик.");
    if (error)
        throw CollectorError("Журнал «" + cur_ + "/" + kJournalFile +
                             "» не открывается: " + error.reason);
}

void Collector::ReadJournalBack()
{
    FileSystem& files = SystemFiles();
    std::uint64_t size = 0;
    if (const FileError error = files.SizeOf(journal_, size))
        throw CollectorError("Журнал «" + cur_ + "/" + kJournalFile + "» не читается.");
    std::string bytes(size, '\0');
    if (files.ReadAt(journal_, 0, bytes.data(), bytes.size()) != size)
        throw CollectorError("Журнал «" + cur_ + "/" + kJournalFile + "» не читается.");
    const JournalReading reading = ReadJournal(bytes);
    // wholeLength ends just after the last newline: in a journal of 100 bytes whose last newline
    // is at offset 89 it is 90, and the 10 bytes after it are cut.
    if (reading.wholeLength < size) {
        // A line cut off by a kill: cut away, or the next line would join it.
        if (const FileError error = files.Truncate(journal_, reading.wholeLength))
            throw CollectorError("Оборванная строка журнала не отрезается: " + error.reason);
        say_("В конце журнала была оборванная строка; она отрезана.");
    }
    for (const JournalLine& line : reading.lines)
        Remember(line);
}

// A name can be in both collections: a different file under a taken name is refused, yet the first
// one stays taken. That is why ExamineRecord asks TakenAs before Refused. A refused name is not
// barred either, and a later good file under it can still be taken.
void Collector::Remember(const JournalLine& line)
{
    if (line.event == JournalEvent::Taken)
        taken_[line.name] = {line.sha256, line.uid};
    else
        refused_.insert(line.name);
}

// Compares cur/ with the journal, so ReadJournalBack must have filled taken_ first. Hidden names
// are never treated as deliveries.
void Collector::SettleCur()
{
    const auto names = FolderNames(cur_);
    if (!names)
        throw CollectorError("Папка «" + cur_ + "» не читается.");
    for (const std::string& name : *names) {
        const std::string path = cur_ + "/" + name;
        if (name.starts_with('.')) {
            if (name.ends_with(kPartSuffix))
                RemoveAnything(path); // a copy a kill left half-made
            continue;
        }
        if (name == kJournalFile || taken_.contains(name))
            continue;
        if (StampOf(new_ + "/" + name)) {
            // Kept but not journalled when the collector died: the copy goes
            // and the file in new/ is looked at again, as first seen when it
            // was kept (it may be refused now, and cur/ must not keep it).
            noticed_[name] = ModifiedAt(path).value_or(clock_());
            // The copy's modification time has to be read before this, because it goes with the
            // file.
            RemoveAnything(path);
            continue;
        }
        // Not in the journal and gone from new/: kept as it is, and its name
        // stays taken.
        const ReadOnlyFile file(path, Links::Refuse);
        std::string bytes(std::min<std::uint64_t>(file.size(), kCap), '\0');
        if (file.failure() == OpenFailure::None)
            file.ReadAt(0, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
        // With no uid on record, the owner check in ExamineRecord cannot match, so a run record
        // that arrives later for this entry is refused.
        taken_[name] = {EntryHash(bytes).toStdString(), std::nullopt};
        say_("Файла «" + path + "» нет в журнале, а в «new» его уже нет; он оставлен как есть.");
    }
}

// try_emplace keeps the time of an earlier notice. That time becomes the journal line's `at`,
// however many passes the file has to wait.
void Collector::Notice(const std::vector<std::string>& names)
{
    const WallTime now = clock_();
    for (const std::string& name : names)
        noticed_.try_emplace(name, now);
}

void Collector::NoticeAll()
{
    if (const auto names = FolderNames(new_))
        Notice(*names);
    else
        say_("Папка «" + new_ + "» не читается.");
}

// An account without a name is shown by its number, so uid 1000 becomes "1000". Names are cached
// for the collector's lifetime, and the returned reference stays valid because map elements do not
// move.
const std::string& Collector::UserName(std::uint32_t uid)
{
    auto found = users_.find(uid);
    if (found == users_.end()) {
        std::string name = AccountName(uid);
        found = users_.emplace(uid, name.empty() ? std::to_string(uid) : name).first;
    }
    return found->second;
}

// The pointer leads into the batch's map or taken_, so use it before either entry is erased or
// overwritten.
std::optional<const Collector::Taken*> Collector::TakenAs(const std::string& name,
                                                          const Batch& batch) const
{
    if (const auto found = batch.taken.find(name); found != batch.taken.end())
        return &found->second;
    if (const auto found = taken_.find(name); found != taken_.end())
        return &found->second;
    return std::nullopt;
}

bool Collector::Refused(const std::string& name, const Batch& batch) const
{
    return batch.refused.contains(name) || refused_.contains(name);
}

// Decides about one file without changing anything on disk. The decision starts out as Refuse, so
// an early return needs only a reason; acceptance has to be set explicitly at the end. Checks that
// need just the name or the stamp come before the file is opened.
Collector::Decision Collector::Examine(const std::string& name, WallTime seenAt, const Batch& batch)
{
    const std::string path = new_ + "/" + name;
    const std::optional<FileStamp> listed = StampOf(path);
    if (!listed)
        return {Verdict::Gone, {}, {}};
    // Without this, a refused file that cannot be removed would be journalled again on every pass
    // that notices it.
    if (const auto stuck = stuck_.find(name); stuck != stuck_.end() && stuck->second == *listed)
        return {Verdict::Skip, {}, {}};
    Decision decision{Verdict::Refuse, {}, {}};
    JournalLine& line = decision.line;
    line.at = seenAt;
    line.event = JournalEvent::Refused;
    line.uid = listed->owner.value_or(0);
    line.user = UserName(line.uid);
    line.name = name;
    const bool record = IsRunRecordName(name);
    if (!record && !ParseDeliveryName(name)) {
        line.reason = "имя файла не похоже на имя сданного результата";
        return decision;
    }
    if (record) {
        const std::string entry = name.substr(0, name.size() - kRecordSuffix.size());
        const bool entryKnown = TakenAs(entry, batch) || Refused(entry, batch);
        // Work puts entries first, so an entry still noted but undecided here was itself left
        // waiting or could not be kept.
        if (!entryKnown && noticed_.contains(entry))
            return {Verdict::Wait, {}, {}}; // its entry goes first
        const auto waiting = waitingRecords_.find(name);
        if (!entryKnown && waiting != waitingRecords_.end() && waiting->second == *listed)
            return {Verdict::Wait, {}, {}};
    }
    if (listed->kind != FileKind::Regular) {
        line.reason = KindRefusal(listed->kind);
        return decision;
    }
    if (listed->size > kCap) {
        line.size = listed->size;
        line.reason = kTooBig;
        return decision;
    }
    const ReadOnlyFile file(path, Links::Refuse);
    // The file went away between the listing and the opening, which is no reason to refuse it.
    if (file.failure() == OpenFailure::NotFound)
        return {Verdict::Gone, {}, {}};
    if (file.failure() != OpenFailure::None) {
        line.reason = FailureRefusal(file.failure());
        if (!line.reason.empty())
            return decision;
        say_("Файл «" + path + "» не открывается; попытка будет повторена.");
        return {Verdict::Wait, {}, {}};
    }
    // The opened file's own owner: the name may have been replaced meanwhile.
    line.uid = file.stamp().owner.value_or(0);
    line.user = UserName(line.uid);
    std::string& bytes = decision.bytes;
    // The spare byte shows growth: a file of exactly kCap bytes leaves it unused and passes, while
    // one byte more fills it and is refused below.
    bytes.resize(kCap + 1);
    const auto got = file.ReadAt(0, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    if (!got) {
        say_("Файл «" + path + "» не читается; попытка будет повторена.");
        return {Verdict::Wait, {}, {}};
    }
    bytes.resize(*got);
    line.size = bytes.size();
    if (bytes.size() > kCap) {
        line.sha256.clear();
        line.reason = kTooBig; // it grew while read
        return decision;
    }
    line.sha256 = EntryHash(bytes).toStdString();
    // This comes before ExamineRecord, so a run record delivered twice is dropped without looking
    // at its entry again.
    if (const auto taken = TakenAs(name, batch)) {
        if ((*taken)->sha256 == line.sha256)
            return {Verdict::Drop, std::move(line), {}};
        line.reason = "имя уже принято";
        return decision;
    }
    if (record)
        return ExamineRecord(std::move(decision), *listed, batch);
    decision.verdict = Verdict::Take;
    line.event = JournalEvent::Taken;
    return decision;
}

// `read` arrives with the verdict Refuse, so the branches that set a reason simply return it. An
// entry taken from uid 1001 refuses a record from uid 1002. A record with no known entry waits if
// it names a hash and is taken otherwise.
Collector::Decision Collector::ExamineRecord(Decision read, const FileStamp& stamp,
                                             const Batch& batch)
{
    JournalLine& line = read.line;
    const std::string entry = line.name.substr(0, line.name.size() - kRecordSuffix.size());
    if (const auto taken = TakenAs(entry, batch)) {
        if ((*taken)->uid != line.uid) {
            line.reason = "запись хода сдана не тем пользователем, что сдал результат";
            return read;
        }
    } else if (Refused(entry, batch)) {
        line.reason = "результат этой записи хода не принят";
        return read;
    } else if (NamesEntryBytes(read.bytes)) {
        // This stamp was read before the file was opened, so a change made since then shows as a
        // difference and the record is read again.
        waitingRecords_[line.name] = stamp; // its entry has not come yet
        return {Verdict::Wait, {}, {}};
    }
    waitingRecords_.erase(line.name);
    read.verdict = Verdict::Take;
    line.event = JournalEvent::Taken;
    return read;
}

// On return `takes` holds only the files now under their final names in cur/. The others are still
// in new/ and in noticed_. The renames themselves are not flushed until Commit.
void Collector::Keep(std::vector<Decision>& takes)
{
    // All written first and flushed after, so that the flushes share commits.
    std::vector<std::string> parts;
    std::vector<FileError> errors(takes.size());
    for (std::size_t i = 0; i < takes.size(); ++i) {
        parts.push_back(cur_ + "/" + PartName(takes[i].line.name));
        errors[i] = WriteKeptFile(parts[i], takes[i].bytes, takes[i].line.at);
        // A leftover part file is in the way; it is removed and the write repeated once. A second
        // failure counts as an ordinary error.
        if (errors[i].kind == FileErrorKind::AlreadyExists) {
            RemoveAnything(parts[i]);
            errors[i] = WriteKeptFile(parts[i], takes[i].bytes, takes[i].line.at);
        }
    }
    // Flushed before the rename, or a crash could leave a final name in cur/ whose contents never
    // reached the disk.
    FlushTogether(parts, errors);
    std::vector<Decision> kept;
    for (std::size_t i = 0; i < takes.size(); ++i) {
        if (!errors[i])
            errors[i] = SystemFiles().Rename(parts[i], cur_ + "/" + takes[i].line.name);
        if (!errors[i]) {
            kept.push_back(std::move(takes[i]));
            continue;
        }
        RemoveAnything(parts[i]);
        say_("«" + takes[i].line.name + "» не записан в «" + cur_ + "»: " + errors[i].reason +
             ". Попытка будет повторена.");
    }
    takes = std::move(kept);
}

// Works on a copy of noticed_, because names are erased from it along the way. With 600 names the
// batches are 0–255, 256–511 and 512–599.
int Collector::Work()
{
    // Entries before records, so that a record meets its entry taken.
    std::vector<std::pair<std::string, WallTime>> order(noticed_.begin(), noticed_.end());
    std::stable_partition(order.begin(), order.end(),
                          [](const auto& noticed) { return !IsRunRecordName(noticed.first); });
    int taken = 0;
    for (std::size_t start = 0; start < order.size(); start += kBatch) {
        Batch batch;
        std::vector<Decision> takes;
        for (std::size_t at = start; at < std::min(order.size(), start + kBatch); ++at) {
            const auto& [name, seenAt] = order[at];
            Decision decision = Examine(name, seenAt, batch);
            switch (decision.verdict) {
            case Verdict::Gone:
                noticed_.erase(name);
                waitingRecords_.erase(name);
                break;
            case Verdict::Skip: noticed_.erase(name); break;
            case Verdict::Wait: break;
            case Verdict::Take:
                // Taken for the records after it in this batch.
                batch.taken[name] = {decision.line.sha256, decision.line.uid};
                takes.push_back(std::move(decision));
                break;
            case Verdict::Drop: batch.removals.emplace_back(name, FileStamp{}); break;
            case Verdict::Refuse:
                say_("Отклонён «" + name + "» (" + decision.line.user +
                     "): " + decision.line.reason + ".");
                batch.refused.insert(name);
                batch.lines.push_back(std::move(decision.line));
                // Stamped after the examination; if the removal fails, this is what later passes
                // compare to decide on Skip.
                batch.removals.emplace_back(name, StampOf(new_ + "/" + name).value_or(FileStamp{}));
                break;
            }
        }
        Keep(takes);
        // The provisional entries go, since Keep may have failed for some; only files really in
        // cur/ are put back and counted.
        batch.taken.clear();
        for (Decision& take : takes) {
            batch.taken[take.line.name] = {take.line.sha256, take.line.uid};
            batch.removals.emplace_back(take.line.name, FileStamp{});
            batch.lines.push_back(std::move(take.line));
        }
        batch.kept = !takes.empty();
        taken += Commit(batch);
    }
    return taken;
}

// Makes the batch final in the order cur/, journal, new/. An early return leaves the files in new/
// and their names in noticed_, so the next Work starts on them afresh.
int Collector::Commit(Batch& batch)
{
    FileSystem& files = SystemFiles();
    if (batch.kept) {
        if (const FileError error = files.FlushFolder(cur_)) {
            say_("Папка «" + cur_ + "» не сбрасывается на диск: " + error.reason +
                 ". Попытка будет повторена.");
            return 0;
        }
    }
    if (!batch.lines.empty()) {
        std::string text;
        for (const JournalLine& line : batch.lines)
            text += JournalLineText(line);
        std::uint64_t before = 0;
        FileError error = files.SizeOf(journal_, before);
        if (!error && !(error = files.WriteAtEnd(journal_, text)))
            error = FlushData(journal_);
        if (error) {
            files.Truncate(journal_, before); // no line half-written
            say_("Журнал «" + cur_ + "/" + kJournalFile + "» не дописывается: " + error.reason +
                 ". Попытка будет повторена.");
            return 0;
        }
        // Only after the flush, so that memory does not claim a name the journal could lose.
        for (const JournalLine& line : batch.lines)
            Remember(line);
    }
    // The name is forgotten even if the removal fails; stuck_ then remembers it. A file already
    // gone counts as removed.
    for (const auto& [name, stamp] : batch.removals) {
        const FileError error = RemoveAnything(new_ + "/" + name);
        noticed_.erase(name);
        if (error && error.kind != FileErrorKind::NotFound) {
            stuck_[name] = stamp;
            say_("«" + new_ + "/" + name + "» не удаляется: " + error.reason + ".");
        } else {
            stuck_.erase(name);
        }
    }
    // Counts kept entries and run records alike, but not refusals or dropped duplicates.
    return static_cast<int>(batch.taken.size());
}
