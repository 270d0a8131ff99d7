#include "saving/classfolder.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include "saving/deliveryname.h"
#include "base/errors.h"
#include "platform/platform.h"
#include "platform/readonlyfile.h"
#include "base/appenderrors.h"

namespace fs = std::filesystem;

namespace {

std::string RandomHex()
{
    std::random_device source;
    const std::uint64_t value = (std::uint64_t{source()} << 32) ^ source();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string NewDeliveryName(const DeliveryTest& test)
{
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    const SaverIdentity saver = CurrentSaver();
    DeliveryName name;
    name.seconds = now.count() / 1'000'000;
    name.microseconds = static_cast<int>(now.count() % 1'000'000);
    name.process = saver.process;
    name.random = RandomHex();
    name.computer = saver.computer;
    name.testCode = test.testCode;
    name.teacherTest = test.teacherTest;
    name.user = saver.user;
    return ComposeDeliveryName(name);
}

// Paths are UTF-8 inside the program; std::filesystem would read a plain
// string in the Windows code page instead.
fs::path PathOf(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// An entry is a few hundred bytes; anything far larger is not one.
constexpr std::uint64_t kMaxEntryBytes = 64 * 1024;

// The bytes of a file in the outbox; nullopt for one that cannot be read
// whole, is too large, or is not a regular file (a FIFO planted there must
// not stop the save or the start-up delivery).
std::optional<std::string> ReadWhole(const fs::path& path)
{
    const ReadOnlyFile file(Utf8(path));
    if (file.failure() != OpenFailure::None || file.size() > kMaxEntryBytes) {
        return std::nullopt;
    }
    std::string bytes(file.size(), '\0');
    const auto got = file.ReadAt(0, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    if (!got || *got != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

// The outbox is ours: made on first need, readable by this user only.
void PrepareOutbox(const std::string& outbox)
{
    std::error_code ignored;
    for (const char* sub : {"tmp", "new"}) {
        fs::create_directories(PathOf(outbox) / sub, ignored);
    }
    fs::permissions(PathOf(outbox), fs::perms::owner_all, ignored);
}

// "<name>,<offset>,<size>": an entry queued under the log's lock.
struct QueuedName {
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

std::string ComposeQueuedName(const QueuedName& queued)
{
    return queued.name + "," + std::to_string(queued.offset) + "," + std::to_string(queued.size);
}

std::optional<QueuedName> ParseQueuedName(const std::string& fileName)
{
    const std::size_t sizeAt = fileName.rfind(',');
    const std::size_t offsetAt = fileName.rfind(',', sizeAt == 0 ? 0 : sizeAt - 1);
    if (sizeAt == std::string::npos || offsetAt == std::string::npos) {
        return std::nullopt;
    }
    QueuedName queued;
    queued.name = fileName.substr(0, offsetAt);
    const char* offsetEnd = fileName.data() + sizeAt;
    const char* sizeEnd = fileName.data() + fileName.size();
    const auto offset = std::from_chars(fileName.data() + offsetAt + 1, offsetEnd, queued.offset);
    const auto size = std::from_chars(fileName.data() + sizeAt + 1, sizeEnd, queued.size);
    if (offset.ec != std::errc() || offset.ptr != offsetEnd || size.ec != std::errc() ||
        size.ptr != sizeEnd || !ParseDeliveryName(queued.name)) {
        return std::nullopt;
    }
    return queued;
}

// Queues one entry in the outbox in step with its append to the log (see
// the header for the rule that settles an interrupted one).
class OutboxQueue final : public AppendCompanion {
public:
    OutboxQueue(std::string outbox, std::string name, std::string_view entry)
        : outbox_(std::move(outbox)), name_(std::move(name)), entry_(entry)
    {}

    void BeforeWrite(std::uint64_t offset) noexcept override
    {
        try {
            PrepareOutbox(outbox_);
            tmpPath_ = outbox_ + "/tmp/" + ComposeQueuedName({name_, offset, entry_.size()});
            WriteNewFile(outbox_, tmpPath_, entry_);
            queued_ = true;
            SyncFolder(outbox_ + "/tmp");
        } catch (const std::exception& e) {
            Withdraw();
            problem_ = e.what();
        }
    }

    // Not flushed: should a power cut undo the move, the entry is back in
    // tmp/, where the start-up check finds it in the log and moves it again.
    void AfterWrite() noexcept override
    {
        if (!queued_) {
            return;
        }
        std::error_code error;
        fs::rename(PathOf(tmpPath_), PathOf(outbox_) / "new" / PathOf(name_), error);
        if (error) {
            // Still queued: the start-up check finds it in tmp/.
            problem_ = DeliveryErrorText(outbox_, "перенос в «new» не удался");
        }
    }

    void Withdraw() noexcept override
    {
        if (queued_) {
            std::error_code ignored;
            fs::remove(PathOf(tmpPath_), ignored);
            queued_ = false;
        }
    }

    bool queued() const { return queued_; }
    // Why the outbox did not take the entry, or did not take it all the
    // way; empty when it did.
    const std::string& problem() const { return problem_; }

private:
    std::string outbox_;
    std::string name_;
    std::string_view entry_;
    std::string tmpPath_;
    bool queued_ = false;
    std::string problem_;
};

std::string RunRecordName(const std::string& deliveryName)
{
    return deliveryName + kRunRecordSuffix;
}

std::string RunRecordFileBeside(const std::string& logPath)
{
    return Utf8(PathOf(logPath).parent_path() / kRunRecordFile);
}

// Writes the run record once the entry is in the log: appended to the
// local record file and, when the outbox took the entry, queued in the
// outbox's new/ before the entry moves there. Each failure only leaves the
// record out of that place.
class RunRecordWriter final : public AppendCompanion {
public:
    RunRecordWriter(const RunRecordComposer& compose, std::string recordFile,
                    std::string deliveryName, std::string outbox, const OutboxQueue* entryQueue)
        : compose_(compose), recordFile_(std::move(recordFile)),
          deliveryName_(std::move(deliveryName)), outbox_(std::move(outbox)),
          entryQueue_(entryQueue)
    {}

    void BeforeWrite(std::uint64_t) noexcept override {}

    void AfterWrite() noexcept override
    {
        try {
            record_ = compose_(deliveryName_);
        } catch (...) {
            return; // no record: the save goes on without one
        }
        if (record_.empty()) {
            return;
        }
        try {
            AppendLineBesideLog(recordFile_, record_);
        } catch (const std::exception&) {
            // The local copy is left out; the class folder may still get it.
        }
        if (entryQueue_ && entryQueue_->queued()) {
            Queue();
        }
    }

    void Withdraw() noexcept override {}

    // The record composed; empty when there is none.
    const std::string& record() const { return record_; }

private:
    void Queue() noexcept
    {
        const std::string name = RunRecordName(deliveryName_);
        const std::string tmpPath = outbox_ + "/tmp/" + name;
        std::error_code error;
        try {
            WriteNewFile(outbox_, tmpPath, record_);
        } catch (const std::exception&) {
            return;
        }
        fs::rename(PathOf(tmpPath), PathOf(outbox_) / "new" / PathOf(name), error);
        if (error) {
            fs::remove(PathOf(tmpPath), error);
        }
    }

    const RunRecordComposer& compose_;
    std::string recordFile_;
    std::string deliveryName_;
    std::string outbox_;
    const OutboxQueue* entryQueue_;
    std::string record_;
};

// Two companions taking their steps in turn, `first` first.
class CompanionPair final : public AppendCompanion {
public:
    CompanionPair(AppendCompanion& first, AppendCompanion& second) : first_(first), second_(second)
    {}

    void BeforeWrite(std::uint64_t offset) noexcept override
    {
        first_.BeforeWrite(offset);
        second_.BeforeWrite(offset);
    }
    void AfterWrite() noexcept override
    {
        first_.AfterWrite();
        second_.AfterWrite();
    }
    void Withdraw() noexcept override
    {
        first_.Withdraw();
        second_.Withdraw();
    }

private:
    AppendCompanion& first_;
    AppendCompanion& second_;
};

const char* const kOnlyInTheLog =
    ". Результат записан только в журнал на этом компьютере, в папку класса он не попадёт: ";
const char* const kKeptForLater =
    ". Результат сохранён на этом компьютере и будет отправлен туда при следующем сохранении "
    "или запуске программы";

} // namespace

bool IsRunRecordName(std::string_view fileName)
{
    const std::string_view suffix = kRunRecordSuffix;
    return fileName.size() > suffix.size() && fileName.ends_with(suffix) &&
           ParseDeliveryName(fileName.substr(0, fileName.size() - suffix.size()));
}

ClassFolder::ClassFolder(std::string folder, std::string outbox)
    : folder_(std::move(folder)), outbox_(std::move(outbox))
{}

std::optional<ClassFolder> ClassFolder::FromEnvironment()
{
    std::string folder = EnvironmentText(kClassFolderVariable);
    if (folder.empty()) {
        return std::nullopt;
    }
    return ClassFolder(std::move(folder), kOutboxFolder);
}

void ClassFolder::Save(const std::string& logPath, std::string_view entry, const DeliveryTest& test,
                       const RunRecordComposer& record) const
{
    const std::string name = NewDeliveryName(test);
    OutboxQueue queue(outbox_, name, entry);
    // The record's steps first, so it is in the outbox's new/ before its entry.
    RunRecordWriter recordWriter(record, RunRecordFileBeside(logPath), name, outbox_, &queue);
    CompanionPair both(recordWriter, queue);
    AppendToExistingFile(logPath, entry, record ? static_cast<AppendCompanion*>(&both) : &queue);
    if (!queue.queued()) {
        // The outbox did not take it: straight to the folder, or nowhere.
        try {
            DeliverFile(folder_, name, entry, DeliveryReaders::FolderGroup);
        } catch (const EInOutError& unreachable) {
            throw EInOutError(std::string(unreachable.what()) + kOnlyInTheLog + queue.problem());
        }
        DeliverRecordNow(name, recordWriter.record());
        return;
    }
    try {
        DeliverWaitingOrThrow();
    } catch (const EInOutError& unreachable) {
        throw EInOutError(std::string(unreachable.what()) + kKeptForLater);
    }
    if (!queue.problem().empty()) {
        throw EInOutError(queue.problem() + kKeptForLater);
    }
}

int ClassFolder::DeliverWaiting(const std::string& logPath) const
{
    SettleInterruptedSaves(logPath);
    try {
        return DeliverWaitingOrThrow();
    } catch (const EInOutError&) {
        return 0; // still unreachable: the entries wait for the next try
    }
}

void ClassFolder::DeliverWaitingInBackground(const std::string& logPath) const
{
    try {
        // Detached: a share that hangs must not keep the program from ending.
        std::thread([copy = *this, logPath] { copy.DeliverWaiting(logPath); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the entries wait for the next save.
    }
}

void ClassFolder::SettleInterruptedSaves(const std::string& logPath) const
{
    const fs::path tmp = PathOf(outbox_) / "tmp";
    std::error_code error;
    if (fs::is_empty(tmp, error) || error) {
        return; // nothing was interrupted: the log is not even opened
    }
    try {
        // Held while deciding: no save of ours is between its steps then.
        const LockedLogReader log(logPath);
        for (const fs::directory_entry& file : fs::directory_iterator(tmp, error)) {
            if (IsRunRecordName(Utf8(file.path().filename()))) {
                // A record whose save died before it was queued: perhaps
                // not whole, so never sent.
                fs::remove(file.path(), error);
                continue;
            }
            const auto queued = ParseQueuedName(Utf8(file.path().filename()));
            const std::optional<std::string> entry = ReadWhole(file.path());
            if (!queued || !entry) {
                continue; // not ours, or unreadable: left alone
            }
            const bool appended = !entry->empty() && entry->size() == queued->size &&
                                  log.ReadAt(queued->offset, entry->size()) == *entry;
            if (appended) {
                fs::rename(file.path(), PathOf(outbox_) / "new" / PathOf(queued->name), error);
            } else {
                fs::remove(file.path(), error);
            }
        }
        SyncFolder(outbox_ + "/new");
        SyncFolder(outbox_ + "/tmp");
    } catch (const std::exception&) {
        // No log to check against now (missing, locked, unreadable): the
        // entries wait in tmp/ for the next start.
    }
}

bool ClassFolder::SaveLoneRecord(const std::string& logPath, const DeliveryTest& test,
                                 const RunRecordComposer& record) const
{
    const std::string name = NewDeliveryName(test);
    const std::string line = record(name);
    {
        const LockedLogReader log(logPath);
        AppendLineBesideLog(RunRecordFileBeside(logPath), line);
    }
    const std::string fileName = RunRecordName(name);
    const std::string tmpPath = outbox_ + "/tmp/" + fileName;
    const fs::path waiting = PathOf(outbox_) / "new" / PathOf(fileName);
    std::error_code error;
    try {
        PrepareOutbox(outbox_);
        WriteNewFile(outbox_, tmpPath, line);
    } catch (const std::exception&) {
        // No room in the outbox: straight to the folder, or only here.
        try {
            DeliverFile(folder_, fileName, line, DeliveryReaders::FolderGroup);
            return true;
        } catch (const EInOutError&) {
            return false;
        }
    }
    fs::rename(PathOf(tmpPath), waiting, error);
    DeliverWaitingRecords();
    return !fs::exists(waiting, error);
}

void ClassFolder::DeliverRecordNow(const std::string& name, const std::string& record) const
{
    if (record.empty()) {
        return;
    }
    try {
        DeliverFile(folder_, RunRecordName(name), record, DeliveryReaders::FolderGroup);
    } catch (const EInOutError&) {
        // Left out: the entry is there, and the save reports as without it.
    }
}

void ClassFolder::DeliverWaitingRecords() const
{
    std::error_code error;
    fs::directory_iterator waiting(PathOf(outbox_) / "new", error);
    if (error) {
        return;
    }
    for (const fs::directory_entry& file : waiting) {
        const std::string name = Utf8(file.path().filename());
        if (!IsRunRecordName(name)) {
            continue;
        }
        const std::optional<std::string> record = ReadWhole(file.path());
        if (!record) {
            continue;
        }
        try {
            DeliverFile(folder_, name, *record, DeliveryReaders::FolderGroup);
        } catch (const EInOutError&) {
            return; // out of reach: they wait for the next delivery
        }
        fs::remove(file.path(), error);
    }
}

int ClassFolder::DeliverWaitingOrThrow() const
{
    std::error_code error;
    fs::directory_iterator waiting(PathOf(outbox_) / "new", error);
    if (error) {
        return 0; // no outbox yet: nothing ever had to wait
    }
    int delivered = 0;
    for (const fs::directory_entry& file : waiting) {
        const std::string name = Utf8(file.path().filename());
        if (!ParseDeliveryName(name)) {
            continue; // not ours
        }
        const std::optional<std::string> entry = ReadWhole(file.path());
        if (!entry) {
            continue; // unreadable: never send a damaged entry
        }
        DeliverFile(folder_, name, *entry, DeliveryReaders::FolderGroup);
        // Removed after the delivery: a crash in between delivers it again
        // under the same name, which finds the first copy and leaves it.
        fs::remove(file.path(), error);
        ++delivered;
    }
    // After the entries: a folder out of reach costs the wait for one entry,
    // not for a record as well.
    DeliverWaitingRecords();
    return delivered;
}

bool SaveLoneRecord(const std::string& logPath, const DeliveryTest& test,
                    const RunRecordComposer& record)
{
    if (const auto classFolder = ClassFolder::FromEnvironment())
        return classFolder->SaveLoneRecord(logPath, test, record);
    const LockedLogReader log(logPath);
    AppendLineBesideLog(RunRecordFileBeside(logPath), record(""));
    return true;
}

void SaveResult(const std::string& logPath, std::string_view entry, const DeliveryTest& test,
                const RunRecordComposer& record)
{
    if (const auto classFolder = ClassFolder::FromEnvironment()) {
        classFolder->Save(logPath, entry, test, record);
    } else if (record) {
        RunRecordWriter recordWriter(record, RunRecordFileBeside(logPath), "", "", nullptr);
        AppendToExistingFile(logPath, entry, &recordWriter);
    } else {
        AppendToExistingFile(logPath, entry);
    }
}
