/*
 * Finds "key = value" settings in text and works out the class's folders from them. Functions
 * given a path load the file through ReadSetting, which leaves the parsing to SettingFromText;
 * ClassTestsFolder adds a fallback for a missing setting. Nothing is kept between calls, so a
 * changed file counts from the next call.
 */
#include "saving/classfoldersetting.h"

#include <filesystem>
#include <fstream>

namespace {

// Lines are cut at \n alone, so \r is here to take off the rest of a Windows line end.
constexpr std::string_view kBlanks = " \t\r\f\v";

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

std::string SettingFromText(std::string_view text, std::string_view key)
{
    std::string folder;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        // Without a final \n, end + 1 would wrap to 0 and the loop would see the same text for
        // ever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto equals = line.find('=');
        if (line.starts_with('#') || equals == std::string_view::npos ||
            Trimmed(line.substr(0, equals)) != key) {
            continue;
        }
        // A later match overwrites an earlier one, even with an empty value.
        folder = Trimmed(line.substr(equals + 1));
    }
    return folder;
}

std::string ClassFolderFromSettings(std::string_view text)
{
    return SettingFromText(text, "class_folder");
}

std::string ReadSetting(const std::string& utf8Path, std::string_view key)
{
    // A settings file is a few lines; more is not ours to read.
    constexpr std::size_t kMaxSettings = 64 * 1024;
    std::ifstream in(std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end())),
                     std::ios::binary);
    std::string text(kMaxSettings, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that did not open gives a count of 0, hence empty text and an empty setting.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return SettingFromText(text, key);
}

std::string ReadClassFolderSetting(const std::string& utf8Path)
{
    return ReadSetting(utf8Path, "class_folder");
}

std::string ClassTestsFolder(const std::string& utf8Path, const std::string& classFolder)
{
    std::string folder = ReadSetting(utf8Path, "tests_folder");
    if (folder.empty() && !classFolder.empty())
        folder = classFolder + (classFolder.ends_with('/') ? "tests" : "/tests");
    return folder;
}
