#pragma once
// Russian texts for libjpeg's message codes (the JMSG codes of jerror.h), so
// that a picture report never mixes in the library's English.
#include <array>
#include <string>

// libjpeg's numeric message parameters (jpeg_error_mgr::msg_parm.i).
using JpegMessageParameters = std::array<int, 8>;

// The text for `code` with its parameters filled in. A code without its own
// text gets a general one that names the code.
std::string JpegMessageText(int code, const JpegMessageParameters& parameters);
