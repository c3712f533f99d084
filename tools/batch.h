// The batch form of vomb-calc: one case per line, the eleven input texts separated by tabs,
// answered by one line of the twelve result texts, or "error", a tab and the message.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "calc/errors.h"

namespace vomb {

// Input that cannot be read as text at all (malformed UTF-16): the message names the line.
class BatchInputError : public Exception {
  public:
    using Exception::Exception;
};

// Calculates one line (without its line feed; a trailing CR is ignored) and appends the answer
// with its line feed to `out`. A line without a tab may separate its texts by semicolons instead,
// as the CSV of a spreadsheet in a Russian locale does, quoted fields included. Returns false
// when the case failed.
bool CalculateBatchLine(std::string_view line, std::string& out);

// Answers every line of `in` on `out`. The input is UTF-8, or UTF-16 of either byte order when it
// starts with that byte-order mark (FF FE, FE FF), converted to UTF-8 before the lines are read;
// a UTF-8 byte-order mark at the start is skipped. Returns false when any line failed or `out`
// could not be written. Throws BatchInputError at malformed UTF-16 (a lone surrogate, an odd
// number of bytes) or at a NUL byte that starts input without a mark, as UTF-16 without one
// does, after answering the lines before it.
bool RunBatch(std::FILE* in, std::FILE* out);

}  // namespace vomb
