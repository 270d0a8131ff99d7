/*
 * Fills a fresh temporary directory with the quiz's pictures and makes it the process's current
 * directory until the object dies. Fill copies the pictures that exist and has DrawStandIn make
 * the others, counting them for ReportStandIns. The current directory is shared by the whole
 * process, so objects with overlapping lives must be nested: each goes back to the directory it
 * found when it was made.
 */
#include "workdir.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "core/bank/questionbank.h"

namespace fs = std::filesystem;

namespace {
constexpr int kStandInWidth = 120;
constexpr int kStandInHeight = 48;

void DrawStandIn(const fs::path& file)
{
    QImage image(kStandInWidth, kStandInHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::darkBlue);
        painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
        painter.drawText(image.rect(), Qt::AlignCenter,
                         QString::fromStdString(file.filename().string()));
    }
    if (!image.save(QString::fromStdString(file.string()), "JPEG", 90))
        throw std::runtime_error("cannot write the stand-in picture " + file.string());
}

fs::path MakeTemporaryDirectory()
{
    // mkdtemp overwrites the six X's in place, so the string must be writable and holds the real
    // path afterwards.
    std::string pattern = (fs::temp_directory_path() / "quizbench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory from " + pattern);
    return pattern;
}
} // namespace

PictureWorkingDirectory::PictureWorkingDirectory(const fs::path& picturesDir)
    : previous_(fs::current_path()), dir_(MakeTemporaryDirectory())
{
    try {
        // Filled before the switch, so that a relative picturesDir is still resolved against the
        // caller's directory. The destructor does not run for a constructor that throws, hence the
        // removal in the handler.
        Fill(picturesDir);
        fs::current_path(dir_);
    } catch (...) {
        fs::remove_all(dir_);
        throw;
    }
}

PictureWorkingDirectory::~PictureWorkingDirectory()
{
    // The error-code overloads keep a failed clean-up from throwing out of the destructor.
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(dir_, ignored);
}

void PictureWorkingDirectory::ReportStandIns(const char* program) const
{
    if (standIns_ > 0)
        std::fprintf(stderr, "%s: %d stand-in pictures drawn; the quiz's own are missing\n",
                     program, standIns_);
}

void PictureWorkingDirectory::Fill(const fs::path& picturesDir)
{
    for (const std::string& name : PictureFileNames()) {
        const fs::path source = picturesDir / name;
        if (fs::is_regular_file(source)) {
            fs::copy_file(source, dir_ / name);
        } else {
            DrawStandIn(dir_ / name);
            ++standIns_;
        }
    }
}
