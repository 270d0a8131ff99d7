#pragma once
// A test file, or a source being converted, that cannot be used. The
// message is Russian and names the file.
#include "errors.h"

class ETestFileError : public Exception {
public:
    using Exception::Exception;
};
