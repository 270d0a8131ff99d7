#pragma once
// Errors raised by conversions, picture loading and the result log. A window
// handler never catches them: the application object reports the message
// (UTF-8, Russian) and the event loop goes on.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is not a valid number or date.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened or read.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A picture file whose kind or content cannot be used.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// Writing the result log failed.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// A running timer could not be had from the system.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};
