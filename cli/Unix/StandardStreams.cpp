#include "StandardStreams.h"

namespace pld {

void UseBinaryStandardStreams()
{
    // Linux streams carry bytes as they are.
}

} // namespace pld
