#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace pld {

// A shared library loaded at run time, released when the object goes. Nothing here throws:
// a failed load leaves an empty object that says why.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // A plain name is looked for beside the executable, then in the current directory, then
    // through the system's own search; the first place that holds a file of that name is the
    // one loaded, even when that file turns out not to load. A name with a "/" (on Windows
    // also a "\\" or a drive) is a path and is loaded from there alone. The name is the
    // program's text (HostPath.h).
    static DynamicLibrary Load(std::string_view name);

    bool IsLoaded() const { return m_handle != nullptr; }
    // Why the last load failed; empty for a loaded library.
    const std::string& Error() const { return m_error; }

    // The address of an exported symbol, or nullptr when there is none.
    void* Symbol(const char* name) const;

    template <typename Function>
    Function Lookup(const char* name) const
    {
        static_assert(std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>>);
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    // The system's side: a library loaded by the rules of Load, or null with the reason in
    // `error`; its release; the address of one of its symbols.
    static void* Open(const std::string& name, std::string& error);
    static void Close(void* handle) noexcept;
    static void* Find(void* handle, const char* name);

    void Release() noexcept;

    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace pld
