// The standard streams of vomb-calc as they are on Linux on every system: bytes in, bytes out,
// UTF-8 text.
#pragma once

namespace vomb {

void PrepareStandardStreams();

}  // namespace vomb
