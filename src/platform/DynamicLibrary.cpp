/*
 * Owns one handle to a shared library and closes it exactly once, when the object is destroyed or
 * assigned over. Moves hand the handle over and leave the source empty. Load and Symbol wrap the
 * private Open and Find calls.
 */
#include "platform/DynamicLibrary.h"

#include <utility>

namespace pld {

DynamicLibrary::~DynamicLibrary()
{
    Release();
}

// The source is left null, so its destructor does not close the handle this object now owns.
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    // Self-move would otherwise release the handle and then take back the null it just left.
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
        Close(std::exchange(m_handle, nullptr));
}

DynamicLibrary DynamicLibrary::Load(std::string_view name)
{
    DynamicLibrary library;
    // An empty name fails at once, without calling Open.
    if (name.empty()) {
        library.m_error = "no library name given";
        return library;
    }
    library.m_handle = Open(std::string(name), library.m_error);
    return library;
}

void* DynamicLibrary::Symbol(const char* name) const
{
    if (m_handle == nullptr || name == nullptr)
        return nullptr;
    return Find(m_handle, name);
}

} // namespace pld
