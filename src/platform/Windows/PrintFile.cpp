#include "platform/PrintFile.h"

#include "platform/Windows/Win32.h"

#include <shellapi.h>

namespace pld {

void PrintTextFile(const std::filesystem::path& file)
{
    std::error_code error;
    const std::filesystem::path document = std::filesystem::absolute(file, error);
    if (error)
        return;
    SHELLEXECUTEINFOW print{};
    print.cbSize = sizeof print;
    // Done before the call returns, and no dialog of the system's when there is no printer.
    print.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    print.lpVerb = L"print";
    print.lpFile = document.c_str();
    print.nShow = SW_HIDE;
    ::ShellExecuteExW(&print);
}

} // namespace pld
