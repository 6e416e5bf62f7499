// What the terminal host writes past curses: the picture's cells and the terminal's modes,
// gathered in one buffer and written out whole.
#include "host/tty/tty.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

constexpr size_t BUFFER_BYTES = 1 << 16;
// Room kept for one sequence: a buffer fuller than this is written out before the next, so
// that no sequence is cut in two by a write.
constexpr size_t SEQUENCE_BYTES = 256;

struct Writer {
    char bytes[BUFFER_BYTES];
    size_t length;
    int fd = STDOUT_FILENO;
};

static Writer writer;

void tty_flush() {
    size_t done = 0;
    while (done < writer.length) {
        const ssize_t written = write(writer.fd, writer.bytes + done, writer.length - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break; // the terminal is gone; a hang-up or a broken pipe ends the program
        }
        done += static_cast<size_t>(written);
    }
    writer.length = 0;
}

void tty_write_to(int fd) {
    tty_flush();
    writer.fd = fd;
}

static void make_room(size_t length) {
    if (writer.length + length + SEQUENCE_BYTES > BUFFER_BYTES) {
        tty_flush();
    }
}

void tty_put(const char* bytes, size_t length) {
    make_room(length);
    if (length > BUFFER_BYTES) {
        return;
    }
    std::memcpy(writer.bytes + writer.length, bytes, length);
    writer.length += length;
}

void tty_puts(const char* text) {
    tty_put(text, std::strlen(text));
}

static int put_byte(int byte) {
    if (writer.length == BUFFER_BYTES) {
        tty_flush();
    }
    writer.bytes[writer.length++] = static_cast<char>(byte);
    return byte;
}

const char* tty_capability(const char* name) {
    const char* value = tigetstr(name);
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

void tty_put_capability(const char* string) {
    if (string) {
        make_room(std::strlen(string));
        tputs(string, 1, put_byte);
    }
}
