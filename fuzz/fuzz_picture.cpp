// libFuzzer target: arbitrary bytes through the picture loader and decoder.
// Neither may crash, hang or take unbounded memory; refusing the bytes is an
// EInvalidGraphic, and a decode must keep its own promises.
#include "errors.h"
#include "picture/jpegpicture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool Consistent(const JpegPicture& picture, const JpegPicture::Decoded& decoded)
{
    return decoded.width == picture.width() && decoded.height == picture.height()
        && decoded.rowsDecoded >= 0 && decoded.rowsDecoded <= decoded.height
        && decoded.rgb.size() == static_cast<std::size_t>(decoded.width) * decoded.rowsDecoded * 3
        && (decoded.error.empty() == (decoded.rowsDecoded == decoded.height));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const JpegPicture picture = JpegPicture::FromBytes("fuzz.jpg", std::vector<unsigned char>(data, data + size));
        if (!Consistent(picture, picture.decode()))
            std::abort();
    } catch (const EInvalidGraphic&) {
        // Refused at load: the expected answer to most inputs.
    }
    return 0;
}
