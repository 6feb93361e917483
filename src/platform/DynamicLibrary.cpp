#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <utility>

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
            return candidate.string();
    }
    return name;
}

} // namespace

DynamicLibrary::~DynamicLibrary()
{
    Release();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        Release();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void DynamicLibrary::Release() noexcept
{
    if (m_handle != nullptr)
        ::dlclose(std::exchange(m_handle, nullptr));
}

DynamicLibrary DynamicLibrary::Load(std::string_view name)
{
    DynamicLibrary library;
    if (name.empty()) {
        library.m_error = "no library name given";
        return library;
    }
    // Bind everything now, as the Windows loader does, so that a library with unresolved
    // references fails here and not at its first call.
    library.m_handle = ::dlopen(Locate(std::string(name)).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library.m_handle == nullptr) {
        const char* reason = ::dlerror();
        library.m_error = reason != nullptr ? reason : "cannot load " + std::string(name);
    }
    return library;
}

void* DynamicLibrary::Symbol(const char* name) const
{
    if (m_handle == nullptr || name == nullptr)
        return nullptr;
    return ::dlsym(m_handle, name);
}

} // namespace pld
