#pragma once
// Loading a picture from a file through the platform's bounded open.
#include "core/picture/jpegpicture.h"

#include <string>

// Loads a picture file named relative to the working directory (UTF-8
// name). The file is opened once and stays open for the decode; only the
// header is read now, and it gives the size. Throws EInvalidGraphic for a
// kind other than JPEG (before the file is opened), a file over
// kMaxPictureFileBytes, an invalid header or a header over the size
// limits; EFOpenError for a missing or unreadable file (or one that is
// not a regular file). A zero-length file is an empty picture.
JpegPicture LoadPictureFile(const std::string& fileName);
