// Reading a script from its file, a line at a time as it runs.
#include "host/script/script.h"
#include "host/script_language.h"

#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>

int script_open(ScriptReader* reader, const char* path) {
    *reader = {};
    reader->path = path;
    reader->file = std::fopen(path, "r");
    struct stat status;
    if (!reader->file || fstat(fileno(reader->file), &status) != 0 || S_ISDIR(status.st_mode)) {
        host_message("%s: cannot read the script: %s", path,
                     reader->file ? "it is a directory" : std::strerror(errno));
        script_close(reader);
        return 0;
    }
    return 1;
}

static int refuse(const ScriptReader* reader, const char* why) {
    host_message("%s:%" PRIu64 ": %s", reader->path, reader->line_number, why);
    return -1;
}

// Reads the next line into line, without its line end. 1: a line; 0: the end of the file;
// -1 after a message.
static int read_line(ScriptReader* reader, char line[SCRIPT_LINE_BYTES]) {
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
        if (length == SCRIPT_LINE_BYTES - 1) {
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
    char line[SCRIPT_LINE_BYTES];
    while (int read = read_line(reader, line)) {
        if (read < 0) {
            return -1;
        }
        char shown[SCRIPT_LINE_BYTES];
        std::memcpy(shown, line, std::strlen(line) + 1);
        const int parsed = script_parse_line(line, step);
        if (parsed < 0) {
            host_message("%s:%" PRIu64 ": not a step: %s", reader->path,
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
