#pragma once
// A test file, or a source being converted, that cannot be used. The
// message is Russian and names the file.
#include "base/errors.h"

class ETestFileError : public Exception {
public:
    using Exception::Exception;
};
