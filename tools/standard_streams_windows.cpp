#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "tools/standard_streams.h"

namespace vomb {
namespace {

// The console's output code page before this program changed it; 0 while it is unchanged. The
// code page belongs to the console, not to the process: whatever runs in it next inherits it.
std::atomic<UINT> previous_output_code_page{0};

bool IsConsole(DWORD standard_handle) {
    const HANDLE handle = GetStdHandle(standard_handle);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

void RestoreOutputCodePage() {
    const UINT previous = previous_output_code_page.exchange(0);
    if (previous == 0) return;
    // What is still buffered was written as UTF-8 and must reach the console in that code page.
    std::fflush(stdout);
    std::fflush(stderr);
    SetConsoleOutputCP(previous);
}

// Ctrl+C, Ctrl+Break or the console closing: the code page goes back, then the default handler
// ends the process as it would have.
BOOL WINAPI OnConsoleControl(DWORD /*event*/) {
    RestoreOutputCodePage();
    return FALSE;
}

}  // namespace

void PrepareStandardStreams() {
    // Text mode would turn each line feed written into CR LF and stop reading at a Ctrl+Z: the
    // answers must be the Linux program's bytes.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The table's captions and the messages are UTF-8, which a console shows only in that code
    // page. Pipes and files take the bytes as they are, so without a console nothing is changed.
    const bool output_is_console = IsConsole(STD_OUTPUT_HANDLE);
    if (!output_is_console && !IsConsole(STD_ERROR_HANDLE)) return;
    // Unbuffered, the C runtime may hand a console one byte at a time, and a console that decodes
    // each write alone (Wine's does) shows a character split so as two wrong ones.
    if (output_is_console) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    const UINT current = GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8) return;
    if (!SetConsoleCtrlHandler(OnConsoleControl, TRUE)) return;
    if (std::atexit(RestoreOutputCodePage) != 0) return;
    if (SetConsoleOutputCP(CP_UTF8)) previous_output_code_page = current;
}

}  // namespace vomb
