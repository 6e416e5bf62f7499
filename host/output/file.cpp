// Files a run writes: complete under their real name, or not there at all.
#include "host/output/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// The temporary names of the outputs being written, for a signal handler to remove. A run
// writes at most a dump, a trace, a recording and a screenshot at once.
constexpr int MAX_TEMPORARIES = 8;
static char temporaries[MAX_TEMPORARIES][OUTPUT_PATH_BYTES];

static void remember(const char* name) {
    for (char* slot : temporaries) {
        if (!slot[0]) {
            std::memcpy(slot, name, std::strlen(name) + 1);
            return;
        }
    }
}

static void forget(const char* name) {
    for (char* slot : temporaries) {
        if (std::strcmp(slot, name) == 0) {
            slot[0] = '\0';
            return;
        }
    }
}

void host_output_remove_temporaries() {
    for (const char* slot : temporaries) {
        if (slot[0]) {
            unlink(slot);
        }
    }
}

static int refuse(const char* program, const char* path, const char* why) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path, why);
    return 0;
}

int host_output_open(OutputFile* output, const char* program, const char* path) {
    *output = {};
    output->path = path;
    struct stat status;
    if (stat(path, &status) == 0 && !S_ISREG(status.st_mode)) {
        output->file = std::fopen(path, "wb");
        return output->file ? 1 : refuse(program, path, std::strerror(errno));
    }
    const int length =
        std::snprintf(output->temporary, sizeof output->temporary, "%s.part-XXXXXX", path);
    if (length < 0 || length >= static_cast<int>(sizeof output->temporary)) {
        output->temporary[0] = '\0';
        return refuse(program, path, "the name is too long");
    }
    const int fd = mkstemp(output->temporary);
    if (fd < 0) {
        output->temporary[0] = '\0';
        return refuse(program, path, std::strerror(errno));
    }
    // mkstemp makes the file for its owner alone; an output is as readable as any other.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    remember(output->temporary);
    output->file = fdopen(fd, "wb");
    if (!output->file) {
        close(fd);
        host_output_discard(output);
        return refuse(program, path, std::strerror(errno));
    }
    return 1;
}

int host_output_name_now(OutputFile* output, const char* program) {
    if (!output->temporary[0]) {
        return 1;
    }
    if (std::rename(output->temporary, output->path) != 0) {
        const int error = errno;
        host_output_discard(output);
        return refuse(program, output->path, std::strerror(error));
    }
    forget(output->temporary);
    output->temporary[0] = '\0';
    return 1;
}

int host_output_commit(OutputFile* output, const char* program) {
    errno = 0;
    const int flushed = std::fflush(output->file) == 0 && !std::ferror(output->file);
    int error = errno;
    const int closed = std::fclose(output->file) == 0;
    if (error == 0) {
        error = errno;
    }
    output->file = nullptr;
    int ok = flushed && closed;
    if (ok && output->temporary[0] && std::rename(output->temporary, output->path) != 0) {
        error = errno;
        ok = 0;
    }
    if (output->temporary[0]) {
        if (!ok) {
            unlink(output->temporary);
        }
        forget(output->temporary);
    }
    return ok ? 1 : refuse(program, output->path, error ? std::strerror(error) : "a write failed");
}

void host_output_discard(OutputFile* output) {
    if (output->file) {
        std::fclose(output->file);
        output->file = nullptr;
    }
    if (output->temporary[0]) {
        unlink(output->temporary);
        forget(output->temporary);
    }
}
