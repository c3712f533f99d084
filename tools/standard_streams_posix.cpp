#include "tools/standard_streams.h"

namespace vomb {

// Already so: the streams pass bytes unchanged and the terminal takes UTF-8.
void PrepareStandardStreams() {}

}  // namespace vomb
