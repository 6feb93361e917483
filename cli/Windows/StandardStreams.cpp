/*
 * Puts stdout and stderr into binary mode, so each "\n" is written as one byte.
 */
#include "StandardStreams.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace pld {

void UseBinaryStandardStreams()
{
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

} // namespace pld
