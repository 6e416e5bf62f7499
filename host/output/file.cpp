// Files a run writes: complete under their real name, or not there at all.
#include "host/output/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// The temporary names of the outputs being written, and the names reserved for them, for a
// signal handler to remove. A run writes at most a dump, a trace, a recording and a
// screenshot at once.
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

// 1 when name was remembered.
static int forget(const char* name) {
    for (char* slot : temporaries) {
        if (std::strcmp(slot, name) == 0) {
            slot[0] = '\0';
            return 1;
        }
    }
    return 0;
}

void host_output_remove_temporaries() {
    for (const char* slot : temporaries) {
        if (slot[0]) {
            unlink(slot);
        }
    }
}

int host_output_reserve(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
        return errno == EEXIST ? 0 : -1;
    }
    close(fd);
    remember(path);
    return 1;
}

void host_output_release(const char* path, int written) {
    if (forget(path) && !written) {
        unlink(path);
    }
}

// Where a path leads: its folder, links followed, and its last component, the whole path
// resolved first where it exists, so that a link to a file leads to that file.
struct Place {
    dev_t device;
    ino_t inode;
    char name[OUTPUT_PATH_BYTES];
    char folder[OUTPUT_PATH_BYTES];
};

static int place_of(const char* path, Place* place) {
    char resolved[PATH_MAX];
    const char* full = realpath(path, resolved) ? resolved : path;
    const char* slash = std::strrchr(full, '/');
    const char* name = slash ? slash + 1 : full;
    const size_t folder_bytes = slash ? (slash == full ? 1 : static_cast<size_t>(slash - full)) : 0;
    if (folder_bytes >= sizeof place->folder || std::strlen(name) >= sizeof place->name) {
        return 0;
    }
    std::memcpy(place->folder, slash ? full : ".", slash ? folder_bytes : 1);
    place->folder[slash ? folder_bytes : 1] = '\0';
    std::memcpy(place->name, name, std::strlen(name) + 1);
    struct stat status;
    if (stat(place->folder, &status) != 0) {
        return 0;
    }
    place->device = status.st_dev;
    place->inode = status.st_ino;
    return 1;
}

int host_output_same_file(const char* path, const char* other) {
    Place a;
    Place b;
    struct stat first;
    struct stat second;
    if (std::strcmp(path, other) == 0) {
        return 1;
    }
    if (stat(path, &first) == 0 && stat(other, &second) == 0 && first.st_dev == second.st_dev &&
        first.st_ino == second.st_ino && S_ISREG(first.st_mode)) {
        return 1;
    }
    return place_of(path, &a) && place_of(other, &b) && a.device == b.device &&
           a.inode == b.inode && std::strcmp(a.name, b.name) == 0;
}

int host_output_outside(const char* path) {
    if (path[0] == '/') {
        return 1;
    }
    int depth = 0;
    for (const char* part = path; *part; part += std::strcspn(part, "/"), part += *part == '/') {
        const size_t length = std::strcspn(part, "/");
        if (length == 2 && part[0] == '.' && part[1] == '.') {
            depth--;
        } else if (length > 0 && !(length == 1 && part[0] == '.')) {
            depth++;
        }
        if (depth < 0) {
            return 1;
        }
    }
    Place place;
    char here[PATH_MAX];
    char folder[PATH_MAX];
    if (!place_of(path, &place) || !realpath(place.folder, folder) || !getcwd(here, sizeof here)) {
        return 0; // a folder that is not there: the write fails and says so
    }
    const size_t length = std::strlen(here);
    return std::strncmp(folder, here, length) != 0 ||
           (folder[length] != '\0' && folder[length] != '/' && length > 1);
}

static int refuse(const char* program, const char* path, const char* why) {
    host_message("%s: cannot write %s: %s", program, path, why);
    return 0;
}

int host_output_open(OutputFile* output, const char* program, const char* path) {
    *output = {};
    output->path = path;
    struct stat status;
    const int status_found = stat(path, &status) == 0;
    if (status_found && !S_ISREG(status.st_mode)) {
        output->file = std::fopen(path, "wb");
        return output->file ? 1 : refuse(program, path, std::strerror(errno));
    }
    const int length =
        std::snprintf(output->temporary, sizeof output->temporary, "%s.part-XXXXXX", path);
    if (length < 0 || length >= static_cast<int>(sizeof output->temporary)) {
        output->temporary[0] = '\0';
        return refuse(program, path, "the name is too long");
    }
    // A read-only file is kept as it is, as writing it in place would keep it, for whoever
    // runs the program.
    if (status_found && (access(path, W_OK) != 0 || !(status.st_mode & 0222))) {
        output->temporary[0] = '\0';
        return refuse(program, path, std::strerror(EACCES));
    }
    const int fd = mkstemp(output->temporary);
    if (fd < 0) {
        char why[128];
        std::snprintf(why, sizeof why, "no temporary file can be made beside it: %s",
                      std::strerror(errno));
        output->temporary[0] = '\0';
        return refuse(program, path, why);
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
