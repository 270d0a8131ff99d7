#pragma once
// A temporary working directory holding the quiz's pictures, as the program
// expects them beside it. The process works in it while the object lives.
#include <filesystem>
#include <string>

class PictureWorkingDirectory {
public:
    // Copies every picture the question bank names from `picturesDir`. A
    // picture missing there is replaced by a small drawn stand-in, so the
    // figures can be taken before the pictures exist. Needs a
    // QGuiApplication. Throws std::runtime_error when the directory or a
    // picture cannot be made.
    explicit PictureWorkingDirectory(const std::filesystem::path& picturesDir);
    ~PictureWorkingDirectory();
    PictureWorkingDirectory(const PictureWorkingDirectory&) = delete;
    PictureWorkingDirectory& operator=(const PictureWorkingDirectory&) = delete;

    int standInCount() const { return standIns_; }
    // Says on standard error, naming `program`, how many stand-ins were
    // drawn, if any, since they make the figures the stand-ins' own.
    void ReportStandIns(const char* program) const;

private:
    void Fill(const std::filesystem::path& picturesDir);

    std::filesystem::path previous_;
    std::filesystem::path dir_;
    int standIns_ = 0;
};
