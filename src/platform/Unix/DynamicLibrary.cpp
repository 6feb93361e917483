#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <filesystem>
#include <optional>

namespace pld {

namespace {

std::optional<std::filesystem::path> ExecutableDirectory()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return executable.parent_path();
}

std::optional<std::filesystem::path> CurrentDirectory()
{
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        return std::nullopt;
    return current;
}

// The file to hand to the system loader: the first of the private places that holds the
// name, or the bare name so that the system searches its own places.
std::string Locate(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    for (const auto& directory : {ExecutableDirectory(), CurrentDirectory()}) {
        if (!directory)
            continue;
        std::error_code error;
        const std::filesystem::path candidate = *directory / name;
        if (std::filesystem::exists(candidate, error))
            return candidate.native();
    }
    return name;
}

} // namespace

void* DynamicLibrary::Open(const std::string& name, std::string& error)
{
    // Bind everything now, as the Windows loader does, so that a library with unresolved
    // references fails here and not at its first call.
    void* handle = ::dlopen(Locate(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : "cannot load " + name;
    }
    return handle;
}

void DynamicLibrary::Close(void* handle) noexcept
{
    ::dlclose(handle);
}

void* DynamicLibrary::Find(void* handle, const char* name)
{
    return ::dlsym(handle, name);
}

} // namespace pld
