// Runs a command line through the system's shell and collects what it writes on its standard
// output, byte for byte, with its exit status.
#pragma once

#include <string>

namespace vomb {

struct ProgramRun {
    std::string output;
    int exit_status = -1;  // -1 when the program did not exit normally
};

ProgramRun RunProgram(const std::string& command);

}  // namespace vomb
