#pragma once

namespace pld {

// Makes standard output and standard error carry the program's bytes as they are, which
// scripts compare byte for byte: on Windows the C library would otherwise turn each "\n" into
// "\r\n"; on Linux they are so already.
void UseBinaryStandardStreams();

} // namespace pld
