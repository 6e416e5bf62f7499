// The script language line by line: a line read as a step and a step written as a line. One
// step a line, words separated by blanks; blank lines and lines whose first word starts
// with # are none.
#include "host/script_language.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr int MAX_WORDS = 4;
// What separates words; a line ends at a line feed.
constexpr const char* BLANKS = " \t\r";

// Splits line in place into at most MAX_WORDS words; returns the count, or MAX_WORDS + 1
// when there are more.
static int split(char* line, char* words[MAX_WORDS]) {
    int count = 0;
    char* rest = line;
    while (char* word = std::strtok(rest, BLANKS)) {
        rest = nullptr;
        if (count == MAX_WORDS) {
            return MAX_WORDS + 1;
        }
        words[count++] = word;
    }
    return count;
}

int host_parse_integer(const char* word, long low, long high, long* value) {
    // strtol would also take leading blanks and a plus sign, which the language has not; a
    // minus sign only where the number may be negative.
    const char* digits = low < 0 && word[0] == '-' ? word + 1 : word;
    if (!std::isdigit(static_cast<unsigned char>(digits[0]))) {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(word, &end, 10);
    if (errno != 0 || end == word || *end != '\0' || parsed < low || parsed > high) {
        return 0;
    }
    *value = parsed;
    return 1;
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

// Keys by number, for those that have no name: a character code as it comes (Ctrl+A is
// 1), or an extended key, 0 and then its scan code (Alt+Q is 16).
struct NumberedKey {
    const char* word;
    uint32_t extended;
};

static const NumberedKey numbered_keys[] = {
    {"code", 0},
    {"scan", 1},
};

static int parse_numbered_key(const char* word, const char* number, HostStep* step) {
    long code = 0;
    for (const NumberedKey& numbered : numbered_keys) {
        if (std::strcmp(word, numbered.word) == 0 && host_parse_integer(number, 1, 255, &code)) {
            step->kind = StepKind::Key;
            step->code = static_cast<uint8_t>(code);
            step->extended = numbered.extended;
            return 1;
        }
    }
    return 0;
}

// One step from its words; 0 when they make none.
static int parse_step(char* words[], int count, HostStep* step) {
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
        if (!host_parse_integer(words[1], INT32_MIN, INT32_MAX, &value) ||
            !host_parse_integer(words[2], INT32_MIN, INT32_MAX, &y)) {
            return 0;
        }
        step->x = static_cast<int32_t>(value);
        step->y = static_cast<int32_t>(y);
        return 1;
    }
    if (std::strcmp(verb, "key") == 0 && count == 2) {
        return host_key_step(words[1], step);
    }
    if (std::strcmp(verb, "key") == 0 && count == 3) {
        return parse_numbered_key(words[1], words[2], step);
    }
    if (std::strcmp(verb, "wait") == 0 && count == 2) {
        step->kind = StepKind::Wait;
        if (!host_parse_integer(words[1], 0, SCRIPT_MAX_WAIT_MS, &value)) {
            return 0;
        }
        step->milliseconds = static_cast<uint32_t>(value);
        return 1;
    }
    if (std::strcmp(verb, "screenshot") == 0 && count == 2) {
        step->kind = StepKind::Screenshot;
        std::snprintf(step->path, sizeof step->path, "%s", words[1]);
        return 1;
    }
    return 0;
}

int script_parse_line(char* line, HostStep* step) {
    *step = {};
    char* words[MAX_WORDS];
    const int count = split(line, words);
    if (count == 0 || words[0][0] == '#') {
        return 0;
    }
    return count <= MAX_WORDS && parse_step(words, count, step) ? 1 : -1;
}

// Formats into line; 0 when it does not fit.
static int put(char line[SCRIPT_LINE_BYTES], const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, SCRIPT_LINE_BYTES, format, arguments);
    va_end(arguments);
    return length >= 0 && static_cast<size_t>(length) < SCRIPT_LINE_BYTES;
}

static int format_key(const HostStep* step, char line[SCRIPT_LINE_BYTES]) {
    char word[KEY_WORD_BYTES];
    if (host_key_word(step, word)) {
        return put(line, "key %s", word);
    }
    if (step->code == 0) {
        return 0;
    }
    const NumberedKey& numbered = numbered_keys[step->extended ? 1 : 0];
    return put(line, "key %s %u", numbered.word, static_cast<unsigned>(step->code));
}

int script_format_step(const HostStep* step, char line[SCRIPT_LINE_BYTES]) {
    for (const PlainStep& plain : plain_steps) {
        if (step->kind == plain.kind) {
            return put(line, "%s", plain.name);
        }
    }
    switch (step->kind) {
    case StepKind::Move:
        return put(line, "move %" PRId32 " %" PRId32, step->x, step->y);
    case StepKind::Key:
        return format_key(step, line);
    case StepKind::Wait:
        return step->milliseconds <= SCRIPT_MAX_WAIT_MS &&
               put(line, "wait %" PRIu32, step->milliseconds);
    case StepKind::Screenshot:
        return step->path[0] && !std::strpbrk(step->path, BLANKS) &&
               !std::strchr(step->path, '\n') && put(line, "screenshot %s", step->path);
    default:
        return 0;
    }
}
