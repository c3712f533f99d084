// The batch form of vomb-calc: one case per line, the eleven input texts separated by tabs,
// answered by one line of the twelve result texts, or "error", a tab and the message.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vomb {

// Calculates one line (without its line feed; a trailing CR is ignored) and appends the answer
// with its line feed to `out`. A line without a tab may separate its texts by semicolons instead,
// as the CSV of a spreadsheet in a Russian locale does, quoted fields included. Returns false
// when the case failed.
bool CalculateBatchLine(std::string_view line, std::string& out);

// Answers every line of `in` on `out`; a UTF-8 byte-order mark at the start is skipped. Returns
// false when any line failed or `out` could not be written.
bool RunBatch(std::FILE* in, std::FILE* out);

}  // namespace vomb
