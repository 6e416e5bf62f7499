// Inside the headless host: the steps of a script, read from its file, and the PNG writer
// of its screenshots.
#pragma once

#include "pc/pc.h"

#include <cstdint>
#include <string>
#include <vector>

enum class StepKind { Move, Down, Up, RightDown, RightUp, Key, Wait, Screenshot };

struct ScriptStep {
    StepKind kind;
    int32_t x; // Move: the screen pixel the pointer goes to
    int32_t y;
    uint8_t code;          // Key: the character or, when extended, the scan code
    uint32_t extended;     // Key: non-zero for a key that comes as 0 and its scan code
    uint32_t milliseconds; // Wait
    std::string path;      // Screenshot
};

// Reads the script at path into steps, one per line that is not blank or a # comment.
// 1 on success; 0 after naming the file and the first bad line on stderr.
int script_load(const char* path, std::vector<ScriptStep>* steps);

// Writes the picture as an 8-bit RGB PNG file. 1 on success; 0 after a message on stderr.
int script_write_png(const Picture* picture, const char* path);
