// libFuzzer target: arbitrary bytes through the picture loader and decoder.
// Neither may crash, hang or take unbounded memory; refusing the bytes is an
// EInvalidGraphic, and a decode must keep its own promises.
#include "base/errors.h"
#include "core/picture/jpegdecoder.h"
#include "core/picture/jpegpicture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The decode of `part` has the part's size, whole or cut short by an error.
bool Consistent(const JpegPicture& picture, const JpegPart& part,
                const JpegPicture::Decoded& decoded)
{
    const JpegHeader size = JpegPartSize({picture.width(), picture.height()}, part);
    return decoded.width == size.width && decoded.height == size.height &&
           decoded.rowsDecoded >= 0 && decoded.rowsDecoded <= decoded.height &&
           decoded.rgb.size() ==
               static_cast<std::size_t>(decoded.width) * decoded.rowsDecoded * 3 &&
           (decoded.error.empty() == (decoded.rowsDecoded == decoded.height));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const JpegPicture picture =
            JpegPicture::FromBytes("fuzz.jpg", std::vector<unsigned char>(data, data + size));
        if (!Consistent(picture, {}, picture.decode()))
            std::abort();
        // As an image control asks for it: scaled, and cut to what shows.
        const JpegPart part{1 + static_cast<int>(size % 8), picture.width() / 2 + 1,
                            picture.height() / 3 + 1};
        if (!Consistent(picture, part, picture.decode(nullptr, part)))
            std::abort();
    } catch (const EInvalidGraphic&) {
        // Refused at load: the expected answer to most inputs.
    }
    return 0;
}
