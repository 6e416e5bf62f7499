// Files a run writes: complete under their real name, or not there at all.
#include "host/host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int host_output_open(OutputFile* output, const char* program, const char* path) {
    *output = {};
    output->path = path;
    struct stat status;
    const int exists = stat(path, &status) == 0;
    if (!exists || S_ISREG(status.st_mode)) {
        const int length = std::snprintf(output->temporary, sizeof output->temporary, "%s.%d.part",
                                         path, static_cast<int>(getpid()));
        if (length < 0 || length >= static_cast<int>(sizeof output->temporary)) {
            std::fprintf(stderr, "%s: cannot write %s: the name is too long\n", program, path);
            return 0;
        }
    }
    output->file = std::fopen(output->temporary[0] ? output->temporary : path, "wb");
    if (!output->file) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path, std::strerror(errno));
        return 0;
    }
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
    if (!ok) {
        if (output->temporary[0]) {
            std::remove(output->temporary);
        }
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, output->path,
                     error ? std::strerror(error) : "a write failed");
    }
    return ok;
}

void host_output_discard(OutputFile* output) {
    std::fclose(output->file);
    output->file = nullptr;
    if (output->temporary[0]) {
        std::remove(output->temporary);
    }
}
