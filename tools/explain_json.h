// The account of a calculation as one JSON object, for vomb-calc --explain --json.
#pragma once

#include <string>

#include "calc/account.h"

namespace vomb {

// {"inputs": {...}, "results": [...], "x": ..., "s": ..., "checks": [...], "format": ...} for a
// calculation that succeeded, {"error": ..., "step": ...} for one that failed; figures as texts
// with the decimal comma, no exponent.
std::string AccountJson(const Account& account);

}  // namespace vomb
