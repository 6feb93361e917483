#include "wizard/ProgramEnd.h"

#include <cstdlib>

namespace pld {

void EndProgramAtOnce()
{
    // No unwinding and no exit handlers: with memory gone, cleaning up could fail half-way.
    std::_Exit(EXIT_FAILURE);
}

} // namespace pld
