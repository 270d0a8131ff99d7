#pragma once
// Whole-file reads and writes, and a fresh working folder for one test.
// Plain C++ and header-only, so the Windows build of the saving tests, which
// has no Qt and no support library, shares them too.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Makes `folder` empty and the working directory for as long as it lives,
// since the program names its files relative to the working directory.
class WorkingFolder {
public:
    explicit WorkingFolder(std::filesystem::path folder)
        : folder_(std::move(folder)), previous_(std::filesystem::current_path())
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    ~WorkingFolder()
    {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};
