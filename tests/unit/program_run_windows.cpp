#include <cstdio>

#include "tests/unit/program_run.h"

namespace vomb {

ProgramRun RunProgram(const std::string& command) {
    ProgramRun run;
    // Binary: the pipe must show the bytes the program wrote, a CR included.
    std::FILE* pipe = _popen(command.c_str(), "rb");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.output.append(buffer, n);
    }
    run.exit_status = _pclose(pipe);
    return run;
}

}  // namespace vomb
