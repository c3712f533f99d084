#include <csignal>

#include "run/process.h"

namespace vomb::run {

void PrepareProcess() {
    // Beyond a file-size limit a write should fail (and the saved file stay as it was) instead of
    // killing the program in the middle of its end sequence.
    std::signal(SIGXFSZ, SIG_IGN);
}

// The window's font, DejaVu Sans Condensed, is a dependency of the package.
void PrepareApplication() {}

}  // namespace vomb::run
