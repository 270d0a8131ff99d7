#include "saving/classfolder.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/appenderrors.h"
#include "base/errors.h"
#include "platform/identity.h"
#include "saving/delivery.h"
#include "saving/deliveryname.h"
#include "saving/logappend.h"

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

// An entry is a few hundred bytes; anything far larger is not one.
constexpr std::uint64_t kMaxEntryBytes = 64 * 1024;

// The bytes of a file in the outbox; nullopt for one that cannot be read
// whole, is too large, or is not a regular file (a FIFO planted there must
// not stop the save or the start-up delivery).
std::optional<std::string> ReadWhole(FileSystem& files, const std::string& path)
{
    return files.ReadSmallFile(path, kMaxEntryBytes);
}

// Makes the folder `path` and, where they are missing, the folders it lies
// in; a folder already there is left as it is.
void MakeFolders(FileSystem& files, const std::string& path)
{
    if (files.MakeFolder(path).kind != FileErrorKind::NotFound) {
        return;
    }
    const std::size_t parentEnd = path.find_last_of("/\\");
    if (parentEnd == std::string::npos || parentEnd == 0) {
        return;
    }
    MakeFolders(files, path.substr(0, parentEnd));
    files.MakeFolder(path);
}

// The outbox is ours: made on first need, readable by this user only.
void PrepareOutbox(FileSystem& files, const std::string& outbox)
{
    for (const char* sub : {"/tmp", "/new"}) {
        MakeFolders(files, outbox + sub);
    }
    files.KeepToOwner(outbox);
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
    OutboxQueue(FileSystem& files, std::string outbox, std::string name, std::string_view entry)
        : files_(files), outbox_(std::move(outbox)), name_(std::move(name)), entry_(entry)
    {}

    void BeforeWrite(std::uint64_t offset) noexcept override
    {
        try {
            PrepareOutbox(files_, outbox_);
            tmpPath_ = outbox_ + "/tmp/" + ComposeQueuedName({name_, offset, entry_.size()});
            WriteNewFile(outbox_, tmpPath_, entry_, files_);
            queued_ = true;
            SyncFolder(outbox_ + "/tmp", files_);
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
        if (files_.Rename(tmpPath_, outbox_ + "/new/" + name_)) {
            // Still queued: the start-up check finds it in tmp/.
            problem_ = DeliveryErrorText(outbox_, "перенос в «new» не удался");
        }
    }

    void Withdraw() noexcept override
    {
        if (queued_) {
            files_.Remove(tmpPath_);
            queued_ = false;
        }
    }

    bool queued() const { return queued_; }
    // Why the outbox did not take the entry, or did not take it all the
    // way; empty when it did.
    const std::string& problem() const { return problem_; }

private:
    FileSystem& files_;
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

// The folder part of `path` with its separator ("" for a bare name).
std::string FolderPartOf(const std::string& path)
{
    const std::size_t end = path.find_last_of("/\\");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::string RunRecordFileBeside(const std::string& logPath)
{
    return FolderPartOf(logPath) + kRunRecordFile;
}

// Writes the run record once the entry is in the log: appended to the
// local record file and, when the outbox took the entry, queued in the
// outbox's new/ before the entry moves there. Each failure only leaves the
// record out of that place.
class RunRecordWriter final : public AppendCompanion {
public:
    RunRecordWriter(FileSystem& files, const RunRecordComposer& compose, std::string logPath,
                    std::string deliveryName, std::string outbox, const OutboxQueue* entryQueue)
        : files_(files), compose_(compose), logPath_(std::move(logPath)),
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
            AppendLineBesideLog(RunRecordFileBeside(logPath_), record_, logPath_, files_);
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
        try {
            WriteNewFile(outbox_, tmpPath, record_, files_);
        } catch (const std::exception&) {
            return;
        }
        if (files_.Rename(tmpPath, outbox_ + "/new/" + name)) {
            files_.Remove(tmpPath);
        }
    }

    FileSystem& files_;
    const RunRecordComposer& compose_;
    std::string logPath_;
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

ClassFolder::ClassFolder(std::string folder, std::string outbox, FileSystem& files)
    : folder_(std::move(folder)), outbox_(std::move(outbox)), files_(&files)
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
    FileSystem& files = *files_;
    const std::string name = NewDeliveryName(test);
    OutboxQueue queue(files, outbox_, name, entry);
    // The record's steps first, so it is in the outbox's new/ before its entry.
    RunRecordWriter recordWriter(files, record, logPath, name, outbox_, &queue);
    CompanionPair both(recordWriter, queue);
    AppendToExistingFile(logPath, entry, record ? static_cast<AppendCompanion*>(&both) : &queue,
                         files);
    if (!queue.queued()) {
        // The outbox did not take it: straight to the folder, or nowhere.
        try {
            DeliverFile(folder_, name, entry, DeliveryReaders::FolderGroup, files);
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
    FileSystem& files = *files_;
    const std::string tmp = outbox_ + "/tmp";
    const std::optional<std::vector<std::string>> interrupted = files.NamesIn(tmp);
    if (!interrupted || interrupted->empty()) {
        return; // nothing was interrupted: the log is not even opened
    }
    try {
        // Held while deciding: no save of ours is between its steps then.
        const LockedLogReader log(logPath, files);
        // A save that could make tmp/ but not new/ left its entry queued.
        MakeFolders(files, outbox_ + "/new");
        for (const std::string& fileName : *interrupted) {
            const std::string path = tmp + "/" + fileName;
            if (IsRunRecordName(fileName)) {
                // A record whose save died before it was queued: perhaps
                // not whole, so never sent.
                files.Remove(path);
                continue;
            }
            const auto queued = ParseQueuedName(fileName);
            const std::optional<std::string> entry = ReadWhole(files, path);
            if (!queued || !entry) {
                continue; // not ours, or unreadable: left alone
            }
            const bool appended = !entry->empty() && entry->size() == queued->size &&
                                  log.ReadAt(queued->offset, entry->size()) == *entry;
            if (appended) {
                files.Rename(path, outbox_ + "/new/" + queued->name);
            } else {
                files.Remove(path);
            }
        }
        SyncFolder(outbox_ + "/new", files);
        SyncFolder(tmp, files);
    } catch (const std::exception&) {
        // No log to check against now (missing, locked, unreadable): the
        // entries wait in tmp/ for the next start.
    }
}

bool ClassFolder::SaveLoneRecord(const std::string& logPath, const DeliveryTest& test,
                                 const RunRecordComposer& record) const
{
    FileSystem& files = *files_;
    const std::string name = NewDeliveryName(test);
    const std::string line = record(name);
    {
        const LockedLogReader log(logPath, files);
        AppendLineBesideLog(RunRecordFileBeside(logPath), line, logPath, files);
    }
    const std::string fileName = RunRecordName(name);
    const std::string tmpPath = outbox_ + "/tmp/" + fileName;
    const std::string waiting = outbox_ + "/new/" + fileName;
    try {
        PrepareOutbox(files, outbox_);
        WriteNewFile(outbox_, tmpPath, line, files);
    } catch (const std::exception&) {
        // No room in the outbox: straight to the folder, or only here.
        try {
            DeliverFile(folder_, fileName, line, DeliveryReaders::FolderGroup, files);
            return true;
        } catch (const EInOutError&) {
            return false;
        }
    }
    if (files.Rename(tmpPath, waiting)) {
        files.Remove(tmpPath);
        return false;
    }
    DeliverWaitingRecords();
    return !files.IdentityAt(waiting).has_value();
}

void ClassFolder::DeliverRecordNow(const std::string& name, const std::string& record) const
{
    if (record.empty()) {
        return;
    }
    try {
        DeliverFile(folder_, RunRecordName(name), record, DeliveryReaders::FolderGroup, *files_);
    } catch (const EInOutError&) {
        // Left out: the entry is there, and the save reports as without it.
    }
}

void ClassFolder::DeliverWaitingRecords() const
{
    FileSystem& files = *files_;
    const std::string waiting = outbox_ + "/new";
    const std::optional<std::vector<std::string>> names = files.NamesIn(waiting);
    if (!names) {
        return;
    }
    for (const std::string& name : *names) {
        if (!IsRunRecordName(name)) {
            continue;
        }
        const std::string path = waiting + "/" + name;
        const std::optional<std::string> record = ReadWhole(files, path);
        if (!record) {
            continue;
        }
        try {
            DeliverFile(folder_, name, *record, DeliveryReaders::FolderGroup, files);
        } catch (const EInOutError&) {
            return; // out of reach: they wait for the next delivery
        }
        files.Remove(path);
    }
}

int ClassFolder::DeliverWaitingOrThrow() const
{
    FileSystem& files = *files_;
    const std::string waiting = outbox_ + "/new";
    const std::optional<std::vector<std::string>> names = files.NamesIn(waiting);
    if (!names) {
        return 0; // no outbox yet: nothing ever had to wait
    }
    int delivered = 0;
    for (const std::string& name : *names) {
        if (!ParseDeliveryName(name)) {
            continue; // not ours
        }
        const std::string path = waiting + "/" + name;
        const std::optional<std::string> entry = ReadWhole(files, path);
        if (!entry) {
            continue; // unreadable: never send a damaged entry
        }
        DeliverFile(folder_, name, *entry, DeliveryReaders::FolderGroup, files);
        // Removed after the delivery: a crash in between delivers it again
        // under the same name, which finds the first copy and leaves it.
        files.Remove(path);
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
    AppendLineBesideLog(RunRecordFileBeside(logPath), record(""), logPath, SystemFiles());
    return true;
}

void SaveResult(const std::string& logPath, std::string_view entry, const DeliveryTest& test,
                const RunRecordComposer& record)
{
    if (const auto classFolder = ClassFolder::FromEnvironment()) {
        classFolder->Save(logPath, entry, test, record);
    } else if (record) {
        RunRecordWriter recordWriter(SystemFiles(), record, logPath, "", "", nullptr);
        AppendToExistingFile(logPath, entry, &recordWriter);
    } else {
        AppendToExistingFile(logPath, entry);
    }
}
