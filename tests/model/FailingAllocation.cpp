// Replaces the global allocation functions of this test program so that a test can make
// one chosen allocation fail. Everything goes through malloc and free, so that the address
// sanitizer still pairs every allocation with its release.
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

std::size_t g_failSize = 0;
int g_failCountdown = 0;

void* Allocate(std::size_t size)
{
    if (g_failCountdown > 0 && size == g_failSize && --g_failCountdown == 0)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

namespace pld::test {

void FailAllocationOfSize(std::size_t size, int count)
{
    g_failSize = size;
    g_failCountdown = count;
}

void DisarmAllocationFailure()
{
    g_failCountdown = 0;
}

} // namespace pld::test

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
