// The reference cases of tests/fixtures/tax_examples.tsv, as the calculation's and the batch
// tool's tests read them. VOMB_FIXTURES_DIR names the folder.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/fields.h"

namespace vomb {

inline std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    return fields;
}

// One line of the fixture: a name, eleven inputs, then the twelve results or "error" and the
// message.
struct Example {
    std::string name;
    std::vector<std::string> inputs;
    std::vector<std::string> expected;
};

inline std::vector<Example> LoadExamples() {
    std::ifstream file(VOMB_FIXTURES_DIR "/tax_examples.tsv");
    std::vector<Example> examples;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields = SplitTabs(line);
        Example e;
        e.name = fields.at(0);
        e.inputs.assign(fields.begin() + 1, fields.begin() + 1 + kInputCount);
        e.expected.assign(fields.begin() + 1 + kInputCount, fields.end());
        examples.push_back(e);
    }
    return examples;
}

}  // namespace vomb
