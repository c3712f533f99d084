// The standard streams of vomb-calc as they are on Linux on every system: bytes in, bytes out,
// UTF-8 text.
#pragma once

namespace vomb {

// Called first in main. On Windows, a console the program writes to shows UTF-8 while it runs and
// gets its own code page back when the program ends, by Ctrl+C and Ctrl+Break too.
void PrepareStandardStreams();

}  // namespace vomb
