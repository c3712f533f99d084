#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "tools/standard_streams.h"

namespace vomb {

void PrepareStandardStreams() {
    // Text mode would turn each line feed written into CR LF and stop reading at a Ctrl+Z: the
    // answers must be the Linux program's bytes.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The table's captions are UTF-8; a console shows them only in that code page. Pipes and
    // files are not affected.
    SetConsoleOutputCP(CP_UTF8);
}

}  // namespace vomb
