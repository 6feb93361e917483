#pragma once

#include <functional>

namespace pld {

// What ends the program where it cannot go on (a lack of memory in the middle of changing a
// server group): EndProgramAtOnce, or in tests something that records the call and returns.
using ProgramEnd = std::function<void()>;

// Leaves the process at once with a failure status: nothing more is run or written.
[[noreturn]] void EndProgramAtOnce();

} // namespace pld
