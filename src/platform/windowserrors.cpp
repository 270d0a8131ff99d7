/*
 * Turns a Windows error code into an errno value through a fixed table and lets SystemErrorText
 * word it, so the table holds no texts of its own.
 */
#include "platform/windowserrors.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "base/systemerrors.h"

namespace {

struct CodeMeaning {
    DWORD code;
    int errorNumber;
};

// Several codes may share one errno value, but each code stands in one row, as the lookup takes
// the first match.
constexpr CodeMeaning kMeanings[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_LOCK_VIOLATION, EBUSY},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_NOT_READY, EIO},
    {ERROR_CRC, EIO},
    {ERROR_IO_DEVICE, EIO},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_INVALID_NAME, EINVAL},
    {ERROR_BAD_NETPATH, EHOSTUNREACH},
    {ERROR_NETNAME_DELETED, EHOSTUNREACH},
    {ERROR_BAD_NET_NAME, EHOSTUNREACH},
    {ERROR_NETWORK_UNREACHABLE, EHOSTUNREACH},
    {ERROR_HOST_UNREACHABLE, EHOSTUNREACH},
    {ERROR_SEM_TIMEOUT, ETIMEDOUT},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_OPERATION_ABORTED, EINTR},
};

} // namespace

std::string WindowsErrorText(unsigned long code)
{
    // The scan ends at std::end when no row matches; ERROR_DISK_FULL, for one, stops at its row
    // and is worded as ENOSPC.
    const auto* found =
        std::find_if(std::begin(kMeanings), std::end(kMeanings),
                     [code](const CodeMeaning& meaning) { return meaning.code == code; });
    if (found != std::end(kMeanings)) {
        return SystemErrorText(found->errorNumber);
    }
    // A code outside the table, 0 included, is given as a decimal number, so the report still
    // tells which error it was.
    return "системная ошибка Windows № " + std::to_string(code);
}
