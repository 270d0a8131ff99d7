#pragma once
// Saved results delivered into a class folder, where the teacher collects a
// whole classroom's entries. An administrator names the folder (the program
// passes its setting in ZACHET_CLASS_FOLDER); without it nothing here does
// anything.
// Every entry goes through the outbox, a local folder of the same layout in
// the working folder, queued there together with the append to the log, so
// an entry in the log reaches the class folder exactly once even when the
// program dies half-way; when the folder cannot be reached it waits there
// and goes out with the next save or the next start.
//
// A queued entry sits in the outbox's tmp/ as <delivery name>,<offset>,<size>
// while the log is locked: <offset> is where its bytes start in the log. At
// start-up, with the log locked again, such a file whose size is <size> and
// whose bytes stand in the log at <offset> goes on into new/ (the append
// happened); any other is removed (it never did). The one case this rule
// misjudges is another save of the very same bytes landing at the very
// same offset after the program died, which then reaches the class folder
// twice, as the identical entry it is.
//
// Beside each entry goes its run record, when the caller gives one: a line
// appended to kRunRecordFile next to the log, and in the class folder a
// file of its own named <delivery name>.run, queued like the entry and
// delivered after it (so a folder out of reach costs one wait, not two).
// Only an entry that reached the log gets a record; a record that cannot
// be written somewhere is left out there without a word, and the save
// reports and does exactly what it would without one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "saving/deliveryname.h"
#include "base/workingfolder.h"
#include "platform/files.h"
#include "saving/classfoldersetting.h"

// Composes the run record of an entry that is in the log now, given its
// delivery name ("" without a class folder): one line ending in "\n", or
// "" for none. Called once, while the log is still locked.
using RunRecordComposer = std::function<std::string(const std::string& deliveryName)>;

// True for "<delivery name>.run".
bool IsRunRecordName(std::string_view fileName);

class ClassFolder {
public:
    // Every step goes through `files`: the system's own calls, unless a
    // test plants a fault among them.
    ClassFolder(std::string folder, std::string outbox, FileSystem& files = SystemFiles());

    // The class folder named in the environment, with the outbox in the
    // working folder; nullopt when none is named.
    static std::optional<ClassFolder> FromEnvironment();

    // Appends `entry` (the bytes of one log entry) to the result log at
    // `logPath` as AppendToExistingFile (saving/logappend.h) does, and hands it over for the class
    // folder in the same step: while the log is locked, the entry is queued
    // in the outbox's tmp/ (flushed, with the folder) before the append and
    // moved into its new/ after it, or withdrawn when the append fails.
    // Then the waiting entries go out, this one among them. Throws the
    // log's own errors when the local save fails (nothing is queued then);
    // after a local save that succeeded, EInOutError says in Russian that
    // the entry waits in the outbox or could not be queued at all.
    // `record`, when given, composes the entry's run record (see above).
    void Save(const std::string& logPath, std::string_view entry, const DeliveryTest& test,
              const RunRecordComposer& record = {}) const;

    // A run record without an entry (a run of a test whose answers only the
    // teacher can score): appended beside the log at `logPath` while the log
    // is locked, queued in the outbox as "<delivery name>.run" and delivered
    // like an entry's record. Throws when it could not be written here;
    // returns false when it waits in the outbox for the folder.
    bool SaveLoneRecord(const std::string& logPath, const DeliveryTest& test,
                        const RunRecordComposer& record) const;
    // Settles what an interrupted save left in the outbox's tmp/ against the
    // log at `logPath`, then delivers the entries waiting in new/; stops
    // quietly at the first one the folder does not take, leaving it and the
    // rest waiting. Returns how many went out.
    int DeliverWaiting(const std::string& logPath) const;

    // DeliverWaiting on a thread of its own, so that a slow or hanging share
    // never holds up the caller; returns at once.
    void DeliverWaitingInBackground(const std::string& logPath) const;

private:
    // Throws EInOutError at the first entry that cannot be delivered.
    int DeliverWaitingOrThrow() const;
    // Never throws: a record that cannot go waits for the next delivery.
    void DeliverWaitingRecords() const;
    void DeliverRecordNow(const std::string& name, const std::string& record) const;
    void SettleInterruptedSaves(const std::string& logPath) const;

    std::string folder_;
    std::string outbox_;
    FileSystem* files_;
};

// ClassFolder::SaveLoneRecord when the environment names a class folder,
// otherwise the record beside the log alone (true then).
bool SaveLoneRecord(const std::string& logPath, const DeliveryTest& test,
                    const RunRecordComposer& record);

// The save button's work: the append alone, or ClassFolder::Save when the
// environment names a class folder; with the run record when `record` is
// given.
void SaveResult(const std::string& logPath, std::string_view entry, const DeliveryTest& test,
                const RunRecordComposer& record = {});
