/*
 * Drains a popen pipe to its end, then decodes the wait status pclose returns.
 */
#include <sys/wait.h>

#include <cstdio>

#include "tests/unit/program_run.h"

namespace vomb {

ProgramRun RunProgram(const std::string& command) {
    ProgramRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.output.append(buffer, n);
    }
    // Closing before end of file could end a still-writing command with SIGPIPE.
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    return run;
}

}  // namespace vomb
