// The bus trace of a piece of drawing as lines, for tests that compare what the driver chose.
#pragma once

#include "pc/pc.h"

#include <cstdio>
#include <string>
#include <vector>

// The bus operations that draw performs, one per line as the trace writes them, with the
// values the model returns to reads dropped: what is left is what the driver chose.
template <typename Draw> std::vector<std::string> trace_of(Draw draw) {
    FILE* file = tmpfile();
    pc_trace(file);
    draw();
    pc_trace(nullptr);
    rewind(file);
    std::vector<std::string> lines;
    char text[80];
    while (fgets(text, sizeof text, file)) {
        std::string line(text);
        line.pop_back();
        if (line.rfind("rd ", 0) == 0 || line.rfind("in8 ", 0) == 0) {
            line.erase(line.rfind(' '));
        }
        lines.push_back(line);
    }
    fclose(file);
    return lines;
}
