// picturegen: draws the quiz's pictures and writes them as JPEG files into
// the folder named on the command line.
#include "core/bank/picturedescriptions.h"
#include "core/bank/questionbank.h"
#include "catalogue.h"
#include "jpegwriter.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <exception>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>

namespace {

constexpr int jpegQuality = 90;

// The same font on every machine keeps the files the same from run to run.
void requireFont()
{
    if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        throw std::runtime_error("Не найден шрифт \"Liberation Sans\" (пакет fonts-liberation)");
}

// A new drawing needs its words in the program's table before it is written.
void requireDescriptions()
{
    for (const PictureEntry& entry : pictureCatalogue()) {
        if (PictureDescription(entry.fileName).empty())
            throw std::runtime_error(std::string("Нет описания картинки \"") + entry.fileName +
                                     "\" в src/core/bank/picturedescriptions.cpp");
    }
}

// The drawings are the question bank's pictures, no more and no fewer.
void requireTheBanksPictures()
{
    std::set<std::string> drawn;
    for (const PictureEntry& entry : pictureCatalogue())
        drawn.emplace(entry.fileName);
    if (drawn != PictureFileNames())
        throw std::runtime_error("Рисунки каталога не совпадают с картинками банка вопросов "
                                 "(src/core/bank/questionbank.cpp)");
}

QImage render(const PictureEntry& entry)
{
    QImage image(entry.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    entry.draw(painter, QRect(QPoint(0, 0), entry.size));
    painter.end();
    return image;
}

void writeAll(const std::filesystem::path& folder)
{
    if (!std::filesystem::is_directory(folder))
        throw std::runtime_error("Папка \"" + folder.string() + "\" не существует");
    requireFont();
    requireTheBanksPictures();
    requireDescriptions();
    for (const PictureEntry& entry : pictureCatalogue()) {
        const std::filesystem::path file = folder / entry.fileName;
        writeBytes(file, encodeJpeg(render(entry), jpegQuality));
        std::cout << file.string() << ' ' << entry.size.width() << 'x' << entry.size.height()
                  << '\n';
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "Использование: picturegen <папка для картинок>\n";
        return 2;
    }
    try {
        writeAll(std::filesystem::path(argv[1]));
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
