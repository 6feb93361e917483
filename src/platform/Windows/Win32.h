#pragma once

// The Win32 API for the Windows files of the platform layer, and the one crossing between the
// program's text and the system's UTF-16.

#include <windows.h>

// windows.h names its A/W pairs with macros that would rename the program's own functions.
#undef CreateDirectory
#undef ReplaceFile
#undef LoadString

#include <string>
#include <string_view>

namespace pld {

// The program keeps text in Windows-1252 bytes, as the servers store it; the system's names
// are UTF-16. Every file name, message and setting crosses here, with that code page whatever
// the user's: a byte that is no character of it becomes "?" and a character that has no byte
// "?" too, never a best-fit look-alike.
std::wstring WideFromText(std::string_view text);
std::string TextFromWide(std::wstring_view text);

// Closes a handle when it goes.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~OwnedHandle() { Close(); }
    OwnedHandle(OwnedHandle&& other) noexcept : m_handle(other.Release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_handle = other.Release();
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Release()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }
    void Close()
    {
        if (IsValid())
            ::CloseHandle(Release());
    }

private:
    HANDLE m_handle;
};

} // namespace pld
