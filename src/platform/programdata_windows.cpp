#include "platform/programdata.h"

#ifndef NOMINMAX // the compiler may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <shlobj.h>
#include <windows.h>

#include "platform/utf16.h"

std::string MachineProgramDataFolder()
{
    // The system's own answer, not %ProgramData%: a pupil can change a
    // variable of their session but not where the machine keeps its data.
    wchar_t folder[MAX_PATH];
    if (FAILED(
            SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return Narrow(folder);
}
