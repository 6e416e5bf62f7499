// Reading a script: one step a line, words separated by blanks; blank lines and lines whose
// first word starts with # are skipped.
#include "host/script/script.h"

#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

constexpr int MAX_WORDS = 4;
constexpr size_t LINE_BYTES = 512;

// Splits line in place into at most MAX_WORDS words; returns the count, or MAX_WORDS + 1
// when there are more.
static int split(char* line, char* words[MAX_WORDS]) {
    int count = 0;
    char* rest = line;
    while (char* word = std::strtok(rest, " \t\r")) {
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
        if (!parse_integer(words[1], INT32_MIN, INT32_MAX, &value) ||
            !parse_integer(words[2], INT32_MIN, INT32_MAX, &y)) {
            return 0;
        }
        step->x = static_cast<int32_t>(value);
        step->y = static_cast<int32_t>(y);
        return 1;
    }
    if (std::strcmp(verb, "key") == 0 && count == 2) {
        return host_key_step(words[1], step);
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

int script_open(ScriptReader* reader, const char* path) {
    *reader = {};
    reader->path = path;
    reader->file = std::fopen(path, "r");
    struct stat status;
    if (!reader->file || fstat(fileno(reader->file), &status) != 0 || S_ISDIR(status.st_mode)) {
        std::fprintf(stderr, "%s: cannot read the script: %s\n", path,
                     reader->file ? "it is a directory" : std::strerror(errno));
        script_close(reader);
        return 0;
    }
    return 1;
}

static int refuse(const ScriptReader* reader, const char* why) {
    std::fprintf(stderr, "%s:%" PRIu64 ": %s\n", reader->path, reader->line_number, why);
    return -1;
}

// Reads the next line into line, without its line end. 1: a line; 0: the end of the file;
// -1 after a message.
static int read_line(ScriptReader* reader, char line[LINE_BYTES]) {
    size_t length = 0;
    int c = std::getc(reader->file);
    if (c == EOF) {
        return std::ferror(reader->file) ? refuse(reader, "read error") : 0;
    }
    reader->line_number++;
    for (; c != EOF && c != '\n'; c = std::getc(reader->file)) {
        if (c == '\0') {
            return refuse(reader, "a NUL byte is not text");
        }
        if (length == LINE_BYTES - 1) {
            return refuse(reader, "line too long");
        }
        line[length++] = static_cast<char>(c);
    }
    if (c == EOF && std::ferror(reader->file)) {
        return refuse(reader, "read error");
    }
    line[length] = '\0';
    return 1;
}

int script_next(ScriptReader* reader, HostStep* step) {
    char line[LINE_BYTES];
    while (int read = read_line(reader, line)) {
        if (read < 0) {
            return -1;
        }
        char shown[LINE_BYTES];
        std::memcpy(shown, line, std::strlen(line) + 1);
        const int parsed = script_parse_line(line, step);
        if (parsed < 0) {
            std::fprintf(stderr, "%s:%" PRIu64 ": not a step: %s\n", reader->path,
                         reader->line_number, shown);
            return -1;
        }
        if (parsed > 0) {
            return 1;
        }
    }
    return 0;
}

void script_close(ScriptReader* reader) {
    if (reader->file) {
        std::fclose(reader->file);
    }
    *reader = {};
}
