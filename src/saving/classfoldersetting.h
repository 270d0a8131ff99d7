#pragma once
// The class folder a computer delivers its final tests into and the teacher's
// program reads: named by an administrator in the classroom settings file,
// or for one session in an environment variable, which wins.
#include <string>
#include <string_view>

inline constexpr const char* kClassFolderVariable = "ZACHET_CLASS_FOLDER";

// The value of the last "key = value" line of a settings file's text, blanks
// around it taken off; empty when there is none. Lines starting with # are
// comments.
std::string SettingFromText(std::string_view text, std::string_view key);
// The same, read from the file at `utf8Path`; empty when the file is absent
// or unreadable.
std::string ReadSetting(const std::string& utf8Path, std::string_view key);

// The value of the last "class_folder = value" line of a settings file's
// text, blanks around it taken off; empty when there is none. Lines starting
// with # are comments.
std::string ClassFolderFromSettings(std::string_view text);

// The same, read from the file at `utf8Path`; empty when the file is absent
// or unreadable.
std::string ReadClassFolderSetting(const std::string& utf8Path);

// The class's tests folder, where the teacher publishes tests: the
// "tests_folder" of the settings file at `utf8Path`, else `classFolder`'s
// tests/ when a class folder is given; empty when neither is.
std::string ClassTestsFolder(const std::string& utf8Path, const std::string& classFolder);
