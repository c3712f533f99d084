/*
 * Builds the JSON by joining strings from front to back, so each piece supplies its own commas and
 * brackets. AccountJson turns a failed account into a short object at once. For any other it
 * appends inputs, results, intermediates, checks and format in that order, and Result builds the
 * object of each result. Texts from the account and the field tables pass through Quoted, which
 * adds the quotes and escapes.
 */
#include "tools/explain_json.h"

#include <cstdio>
#include <string_view>

#include "calc/fields.h"

namespace vomb {

namespace {

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Where char is signed, a byte of a Cyrillic letter such as 0xD0 is -48, and
                // without the cast it would pass for a control character.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[7];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    return out + '"';
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

// Result writes null for kNone without coming here, so the empty text never reaches the JSON.
std::string_view StageName(Departure departure) {
    switch (departure) {
        case Departure::kCount:
            return "count";
        case Departure::kKopecks:
            return "kopecks";
        case Departure::kNone:
            break;
    }
    return "";
}

std::string Result(const AccountResult& r) {
    const FieldInfo& field = kResultFields[r.field];
    std::string json = "{\"name\": " + Quoted(field.name) +
                       ", \"caption\": " + Quoted(field.caption) +
                       ", \"unit\": " + Quoted(field.unit) +
                       ", \"value\": " + Quoted(AmountToDisplayText(r.value));
    // Both branches write the same six keys, so a reader finds them in each result, rounded twice
    // or not.
    if (r.rounding) {
        const DoubleRounding& d = *r.rounding;
        json += ", \"working\": " + Quoted(d.working) + ", \"count\": " + Quoted(AmountToCountText(d.count)) +
                ", \"halfway_count\": " + Bool(d.halfway_count) +
                ", \"halfway_kopecks\": " + Bool(d.halfway_kopecks) +
                ", \"plain\": " + Quoted(AmountToDisplayText(d.plain)) +
                ", \"exact\": " + Quoted(d.exact);
    } else {
        json +=
            ", \"working\": null, \"count\": null, \"halfway_count\": false, "
            "\"halfway_kopecks\": false, \"plain\": null, \"exact\": null";
    }
    // The difference is a bare JSON number, while amounts are strings.
    json +=
        ", \"difference_kopecks\": " + std::to_string(r.departure_kopecks) + ", \"stage\": " +
        (r.departure == Departure::kNone ? std::string("null") : Quoted(StageName(r.departure)));
    json += ", \"zero_by_rule\": " + Bool(r.zero_by_rule) + ", \"formula\": " + Quoted(r.formula) +
            ", \"figures\": " + Quoted(r.figures) + "}";
    return json;
}

}  // namespace

std::string AccountJson(const Account& account) {
    if (!account.Succeeded()) {
        return "{\"error\": " + Quoted(*account.error) +
               ", \"step\": " + Quoted(*account.failed_step) + "}";
    }
    std::string json = "{\"inputs\": {";
    // The outer loop sets the order, so the keys follow the field table however account.inputs is
    // sorted. The comma depends on i alone, which relies on each field being there exactly once.
    for (std::size_t i = 0; i < kInputCount; ++i) {
        for (const AccountInput& input : account.inputs) {
            if (input.field != i) continue;
            json += (i == 0 ? "" : ", ") + Quoted(kInputFields[i].name) + ": " +
                    Quoted(AmountToDisplayText(input.value));
        }
    }
    json += "}, \"results\": [";
    for (std::size_t i = 0; i < kResultCount; ++i) {
        json += (i == 0 ? "" : ", ") + Result(*account.Result(static_cast<ResultField>(i)));
    }
    json += "]";
    // These become keys of the outer object, so a name must not equal one of the fixed keys. Each
    // brings its own leading comma, so an empty list leaves the JSON valid.
    for (const AccountIntermediate& i : account.intermediates) {
        json += ", " + Quoted(i.name) + ": " + Quoted(AmountToDisplayText(i.value));
    }
    json += ", \"checks\": [";
    for (std::size_t i = 0; i < account.checks.size(); ++i) {
        const AccountCheck& check = account.checks[i];
        json += (i == 0 ? "{" : ", {") + std::string("\"identity\": ") + Quoted(check.identity) +
                ", \"figures\": " + Quoted(check.figures) + ", \"holds\": " + Bool(check.holds) +
                "}";
    }
    json += "], \"format\": " + Quoted(account.format) + "}";
    return json;
}

}  // namespace vomb
