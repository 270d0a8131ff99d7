#pragma once
// A class folder in a temporary folder, with what the collector made of it:
// the files in new/ and cur/ and the journal's lines. Shared by the tests of
// the collector's steps and of its kills.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "collector/journal.h"
#include "files.h"
#include "saving/deliveryname.h"

// A delivery name of the quiz, told apart by `number`.
inline std::string EntryName(int number, const std::string& user = "ivanov")
{
    DeliveryName name;
    name.seconds = 1765815000 + number;
    name.microseconds = number % 1000000;
    name.process = 4242;
    name.random = "0123456789abcdef";
    name.computer = "pc07";
    name.testCode = 13;
    name.user = user;
    return ComposeDeliveryName(name);
}

inline std::string EntryBytes(int number)
{
    return "15.01.06\r\nУченик " + std::to_string(number) + "\r\n12\r\n94\r\n57\r\n";
}

// A run record that names its entry's bytes (a built-in test's or a
// teacher's test with its key), or none (a pupils' copy's).
inline std::string RecordBytes(const std::string& entryName, bool namesEntryBytes)
{
    const std::string hash = namesEntryBytes ? ",\"sha256\":\"" + std::string(64, 'a') + "\"" : "";
    return "{\"format\":\"zachet-testrun/1\",\"entry\":{\"name\":\"" + entryName + "\"" + hash +
           "}}\n";
}

class ClassFolderOnDisk {
public:
    ClassFolderOnDisk() : folder_("collector")
    {
        std::filesystem::create_directory(newFolder());
        std::filesystem::create_directory(folder_.path() / "tmp");
    }

    std::string path() const { return folder_.path().string(); }
    std::filesystem::path newFolder() const { return folder_.path() / "new"; }
    std::filesystem::path curFolder() const { return folder_.path() / "cur"; }

    // Written straight into new/, as a pupil could.
    void Put(const std::string& name, const std::string& bytes) const
    {
        WriteAll(newFolder() / name, bytes);
    }

    std::vector<std::string> Names(const std::filesystem::path& folder) const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> NewNames() const { return Names(newFolder()); }
    // cur/'s delivered files, the journal and hidden files left out.
    std::vector<std::string> KeptNames() const
    {
        std::vector<std::string> names;
        for (const std::string& name : Names(curFolder()))
            if (name != kJournalFile && !name.starts_with('.'))
                names.push_back(name);
        return names;
    }
    std::vector<std::string> HiddenNames() const
    {
        std::vector<std::string> names;
        for (const std::string& name : Names(curFolder()))
            if (name.starts_with('.'))
                names.push_back(name);
        return names;
    }
    std::string Kept(const std::string& name) const { return ReadAll(curFolder() / name); }
    std::string JournalText() const { return ReadAll(curFolder() / kJournalFile); }
    std::vector<JournalLine> Journal() const { return ReadJournal(JournalText()).lines; }
    // The journal's taken names, each with how often it was taken.
    std::map<std::string, int> TakenCounts() const
    {
        std::map<std::string, int> counts;
        for (const JournalLine& line : Journal())
            counts[line.name] += line.event == JournalEvent::Taken;
        return counts;
    }

private:
    TemporaryFolder folder_;
};
