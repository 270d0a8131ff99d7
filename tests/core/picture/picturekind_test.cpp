/*
 * Checks how a file name is turned into a picture kind, with one table of names that have a kind
 * and one of names that must be refused with EInvalidGraphic. The names are bare strings, and the
 * tests open no picture.
 */
#include "base/errors.h"
#include "jpegsamples.h"
#include "thrownmessage.h"
#include "core/picture/jpegpicture.h"

#include <gtest/gtest.h>

#include <string>

TEST(PictureKindFromFileName, ChoosesKindByLastExtensionInAnyCase)
{
    // A dot in a folder's name does not count: dir.bmp/pic.jpeg is Jpeg. Of two extensions the
    // last decides, so a.jpg.bmp is Bitmap.
    const struct {
        const char* name;
        PictureKind kind;
    } cases[] = {
        {"1121.jpg", PictureKind::Jpeg},         {"photo.JPG", PictureKind::Jpeg},
        {"x.JpEg", PictureKind::Jpeg},           {"a.b.jpg", PictureKind::Jpeg},
        {"dir.bmp/pic.jpeg", PictureKind::Jpeg}, {"x.BMP", PictureKind::Bitmap},
        {"a.jpg.bmp", PictureKind::Bitmap},      {"icon.ico", PictureKind::Icon},
        {"m.emf", PictureKind::Metafile},        {"m.WMF", PictureKind::Metafile},
        {"рисунок.jpg", PictureKind::Jpeg},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureKindFromFileName(c.name), c.kind) << c.name;
}

TEST(PictureKindFromFileName, RefusesOtherExtensionsNamingFileAndExtension)
{
    const struct {
        const char* name;
        const char* extension; // empty: the name has none
    } cases[] = {
        {"a.png", "png"}, {"notes.txt", "txt"}, {"a.jpg.gif", "gif"},  {"a.jpgx", "jpgx"},
        {"jpg", ""},      {"a.", ""},           {"pics.jpg/1121", ""},
    };
    for (const auto& c : cases) {
        const std::string message =
            ThrownMessage<EInvalidGraphic>([&] { PictureKindFromFileName(c.name); });
        EXPECT_NE(message.find(std::string("«") + c.name + "»"), std::string::npos) << message;
        // With no extension, as in pics.jpg/1121, only the file name is looked for in the message.
        if (*c.extension != '\0') {
            EXPECT_NE(message.find(std::string("«") + c.extension + "»"), std::string::npos)
                << message;
        }
    }
}
