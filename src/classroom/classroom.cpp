#include "classroom.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>

#include "classfolder/deliveryname.h"
#include "errors.h"
#include "platform.h"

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

std::string NewDeliveryName(int testCode)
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
    name.testCode = testCode;
    name.user = saver.user;
    return ComposeDeliveryName(name);
}

// Paths are UTF-8 inside the program; std::filesystem would read a plain
// string in the Windows code page instead.
fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::optional<std::string> ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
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

}  // namespace

ClassFolder::ClassFolder(std::string folder, std::string outbox)
    : folder_(std::move(folder)), outbox_(std::move(outbox)) {}

std::optional<ClassFolder> ClassFolder::FromEnvironment()
{
    std::string folder = EnvironmentText(kClassFolderVariable);
    if (folder.empty()) {
        return std::nullopt;
    }
    return ClassFolder(std::move(folder), kOutboxFolder);
}

void ClassFolder::Deliver(std::string_view entry, int testCode) const
{
    const std::string name = NewDeliveryName(testCode);
    try {
        DeliverWaitingOrThrow();
        DeliverFile(folder_, name, entry, DeliveryReaders::FolderGroup);
    } catch (const EInOutError& unreachable) {
        try {
            PrepareOutbox(outbox_);
            DeliverFile(outbox_, name, entry, DeliveryReaders::OwnerOnly);
        } catch (const EInOutError& notKept) {
            throw EInOutError(std::string(unreachable.what()) +
                              ". Результат записан только в журнал на этом компьютере, "
                              "в папку класса он не попадёт: " +
                              notKept.what());
        }
        throw EInOutError(std::string(unreachable.what()) +
                          ". Результат сохранён на этом компьютере и будет отправлен туда "
                          "при следующем сохранении или запуске программы");
    }
}

int ClassFolder::DeliverWaiting() const
{
    try {
        return DeliverWaitingOrThrow();
    } catch (const EInOutError&) {
        return 0;  // still unreachable: the entries wait for the next try
    }
}

int ClassFolder::DeliverWaitingOrThrow() const
{
    std::error_code error;
    fs::directory_iterator waiting(PathOf(outbox_) / "new", error);
    if (error) {
        return 0;  // no outbox yet: nothing ever had to wait
    }
    int delivered = 0;
    for (const fs::directory_entry& file : waiting) {
        const std::string name = Utf8(file.path().filename());
        const std::optional<std::string> entry = ReadWhole(file.path());
        if (!ParseDeliveryName(name) || !entry) {
            continue;  // not ours, or unreadable: never send a damaged entry
        }
        DeliverFile(folder_, name, *entry, DeliveryReaders::FolderGroup);
        // Removed after the delivery: a crash in between delivers it again
        // under the same name, which replaces the copy, never doubles it.
        fs::remove(file.path(), error);
        ++delivered;
    }
    return delivered;
}
