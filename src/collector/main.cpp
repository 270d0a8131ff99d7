// zachet-collect: the collector of a class folder on the server (see
// collector/collector.h), in the foreground until SIGTERM or SIGINT; its
// messages go to standard error, which journald keeps.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "collector/collector.h"
#include "platform/console.h"
#include "platform/folderwatch.h"
#include "platform/keptfiles.h"

namespace {

// Exit statuses, as --help and the README give them.
constexpr int kStopped = 0;
constexpr int kCannotWork = 1;
constexpr int kUsage = 2;

// A look at the whole of new/ beside the watch: names the watch missed
// (dropped events, a file system that tells nothing) are taken at the latest
// this much later, and so are records whose entries came meanwhile.
constexpr std::chrono::seconds kRescan{10};

constexpr std::string_view kHelp =
    "Использование: zachet-collect --folder ПАПКА [--once]\n"
    "\n"
    "Сборщик папки класса на сервере. Забирает каждый сданный файл из\n"
    "ПАПКА/new в ПАПКА/cur, куда ученикам не войти, и записывает в журнал\n"
    "ПАПКА/cur/journal.jsonl время сдачи по часам сервера, пользователя,\n"
    "имя, размер и SHA-256; после этого файл ученика удаляется из new.\n"
    "Работает, пока его не остановят (SIGTERM, SIGINT). Запускается от имени\n"
    "учителя, владельца папки new; от имени root не работает.\n"
    "\n"
    "  --folder ПАПКА  папка класса (в ней new, а cur создаётся при отсутствии)\n"
    "  --once          забрать то, что уже лежит в new, и завершиться\n"
    "  --help          показать эту справку\n"
    "  --version       показать версию\n"
    "\n"
    "Код завершения: 0 остановлен или всё забрано, 1 работа невозможна\n"
    "(нет папки, права, журнал занят другим сборщиком), 2 ошибка в командной\n"
    "строке.\n";

void Say(const std::string& text) { WriteText(stderr, "zachet-collect: " + text + "\n"); }

int Usage(const std::string& problem)
{
    Say(problem);
    WriteText(stderr, kHelp);
    return kUsage;
}

int Run(const std::string& folder, bool once)
{
    FolderWatch watch(folder + "/new");
    Collector collector(folder, Say);
    if (!watch.ok()) {
        Say("Не удаётся следить за папкой «" + folder + "/new»: " + watch.failure() + ".");
        return kCannotWork;
    }
    collector.Work();
    if (once)
        return kStopped;
    Say("Сборщик работает с папкой «" + folder + "».");
    auto rescanAt = std::chrono::steady_clock::now() + kRescan;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            rescanAt - std::chrono::steady_clock::now());
        const FolderEvents events = watch.Wait(std::max(left, std::chrono::milliseconds(0)));
        if (events.stop)
            break;
        collector.Notice(events.names);
        if (events.overflowed || std::chrono::steady_clock::now() >= rescanAt) {
            collector.NoticeAll();
            rescanAt = std::chrono::steady_clock::now() + kRescan;
        }
        collector.Work();
    }
    Say("Сборщик остановлен.");
    return kStopped;
}

} // namespace

int main(int argc, char* argv[])
{
    std::string folder;
    bool once = false;
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        if (argument == "--help") {
            WriteText(stdout, kHelp);
            return kStopped;
        }
        if (argument == "--version") {
            WriteText(stdout, "zachet-collect " ZACHET_VERSION "\n");
            return kStopped;
        }
        if (argument == "--once")
            once = true;
        else if (argument == "--folder" && at + 1 < argc)
            folder = argv[++at];
        else
            return Usage("Непонятный параметр «" + std::string(argument) + "».");
    }
    if (folder.empty())
        return Usage("Не указана папка класса (--folder ПАПКА).");
    if (RunsAsRoot()) {
        Say("От имени root сборщик не работает: файлы в «cur» принадлежали бы root. "
            "Запустите его от имени учителя, владельца папки «new».");
        return kCannotWork;
    }
    try {
        return Run(folder, once);
    } catch (const CollectorError& error) {
        Say(error.what());
        return kCannotWork;
    }
}
