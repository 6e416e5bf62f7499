// Reading a script: one step a line, words separated by blanks; blank lines and lines whose
// first word starts with # are skipped.
#include "host/script/script.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct NamedKey {
    const char* name;
    uint8_t code;
    uint32_t extended;
};

// Keys named by a word; a one-character word is that character's key.
static const NamedKey named_keys[] = {
    {"esc", 27, 0},
    {"space", 32, 0},
    {"enter", 13, 0},
    {"tab", 9, 0},
    {"backspace", 8, 0},
    {"up", SCAN_UP, 1},
    {"down", SCAN_DOWN, 1},
    {"left", SCAN_LEFT, 1},
    {"right", SCAN_RIGHT, 1},
    {"home", SCAN_HOME, 1},
    {"end", SCAN_END, 1},
    {"pgup", SCAN_PAGE_UP, 1},
    {"pgdn", SCAN_PAGE_DOWN, 1},
    {"insert", SCAN_INSERT, 1},
    {"delete", SCAN_DELETE, 1},
    {"f1", SCAN_F1, 1},
    {"f2", SCAN_F1 + 1, 1},
    {"f3", SCAN_F1 + 2, 1},
    {"f4", SCAN_F1 + 3, 1},
    {"f5", SCAN_F1 + 4, 1},
    {"f6", SCAN_F1 + 5, 1},
    {"f7", SCAN_F1 + 6, 1},
    {"f8", SCAN_F1 + 7, 1},
    {"f9", SCAN_F1 + 8, 1},
    {"f10", SCAN_F1 + 9, 1},
};

constexpr int MAX_WORDS = 4;

// Splits line in place into at most MAX_WORDS words; returns the count, or MAX_WORDS + 1
// when there are more.
static int split(char* line, char* words[MAX_WORDS]) {
    int count = 0;
    char* rest = line;
    while (char* word = std::strtok(rest, " \t\r\n")) {
        rest = nullptr;
        if (count == MAX_WORDS) {
            return MAX_WORDS + 1;
        }
        words[count++] = word;
    }
    return count;
}

static int parse_integer(const char* word, long low, long high, long* value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(word, &end, 10);
    if (errno != 0 || end == word || *end != '\0' || parsed < low || parsed > high) {
        return 0;
    }
    *value = parsed;
    return 1;
}

static int parse_key(const char* word, ScriptStep* step) {
    for (const NamedKey& key : named_keys) {
        if (std::strcmp(word, key.name) == 0) {
            step->code = key.code;
            step->extended = key.extended;
            return 1;
        }
    }
    if (std::strlen(word) == 1 && word[0] > 32 && word[0] < 127) {
        step->code = static_cast<uint8_t>(word[0]);
        step->extended = 0;
        return 1;
    }
    return 0;
}

struct PlainStep {
    const char* name;
    StepKind kind;
};

static const PlainStep plain_steps[] = {
    {"down", StepKind::Down},
    {"up", StepKind::Up},
    {"rdown", StepKind::RightDown},
    {"rup", StepKind::RightUp},
};

// One step from its words; 0 when they make none.
static int parse_step(char* words[], int count, ScriptStep* step) {
    const char* verb = words[0];
    long value = 0;
    for (const PlainStep& plain : plain_steps) {
        if (std::strcmp(verb, plain.name) == 0) {
            step->kind = plain.kind;
            return count == 1;
        }
    }
    if (std::strcmp(verb, "move") == 0 && count == 3) {
        step->kind = StepKind::Move;
        long y = 0;
        if (!parse_integer(words[1], INT32_MIN, INT32_MAX, &value) ||
            !parse_integer(words[2], INT32_MIN, INT32_MAX, &y)) {
            return 0;
        }
        step->x = static_cast<int32_t>(value);
        step->y = static_cast<int32_t>(y);
        return 1;
    }
    if (std::strcmp(verb, "key") == 0 && count == 2) {
        step->kind = StepKind::Key;
        return parse_key(words[1], step);
    }
    if (std::strcmp(verb, "wait") == 0 && count == 2) {
        step->kind = StepKind::Wait;
        if (!parse_integer(words[1], 0, 86400000, &value)) {
            return 0;
        }
        step->milliseconds = static_cast<uint32_t>(value);
        return 1;
    }
    if (std::strcmp(verb, "screenshot") == 0 && count == 2) {
        step->kind = StepKind::Screenshot;
        step->path = words[1];
        return 1;
    }
    return 0;
}

int script_load(const char* path, std::vector<ScriptStep>* steps) {
    FILE* file = std::fopen(path, "r");
    if (!file) {
        std::fprintf(stderr, "%s: cannot read the script\n", path);
        return 0;
    }
    char line[512];
    int line_number = 0;
    int ok = 1;
    while (std::fgets(line, sizeof line, file)) {
        line_number++;
        const size_t length = std::strlen(line);
        if (length == sizeof line - 1 && line[length - 1] != '\n' && !std::feof(file)) {
            std::fprintf(stderr, "%s:%d: line too long\n", path, line_number);
            ok = 0;
            break;
        }
        char shown[sizeof line];
        std::memcpy(shown, line, length + 1);
        shown[std::strcspn(shown, "\r\n")] = '\0';
        char* words[MAX_WORDS];
        const int count = split(line, words);
        if (count == 0 || words[0][0] == '#') {
            continue;
        }
        ScriptStep step = {};
        if (count > MAX_WORDS || !parse_step(words, count, &step)) {
            std::fprintf(stderr, "%s:%d: not a step: %s\n", path, line_number, shown);
            ok = 0;
            break;
        }
        steps->push_back(step);
    }
    std::fclose(file);
    return ok;
}
