#pragma once
// Whole-file reads and writes, and a private temporary folder for one test.
// Plain C++ and header-only, so the Windows build of the saving tests, which
// has no Qt and no support library, shares them too.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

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

// A folder of one test's own under the system's temporary folder ($TMPDIR,
// else /tmp), removed with all it holds when the object goes. Its name gets
// a random part and is taken only if no such folder exists yet (as mkdtemp
// does), so tests running at once, from any checkout or account, never meet.
// Only its owner may enter it, until a test opens it to others.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& purpose = "test")
    {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[9];
            std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
            const std::filesystem::path candidate = base / ("zachet-" + purpose + "-" + suffix);
            if (std::filesystem::create_directory(candidate)) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all);
                path_ = candidate;
                return;
            }
        }
        throw std::runtime_error("no free temporary folder name in " + base.string());
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A TemporaryFolder that is the working directory for as long as it lives,
// since the program names its files relative to the working directory.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& purpose)
        : folder_(purpose), previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder_.path());
    }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    TemporaryFolder folder_;
    std::filesystem::path previous_;
};
