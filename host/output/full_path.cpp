// The path a message shows for a file written: whole from the root, since the working
// directory of a run (make run's is in the build tree) is rarely where one looks.
#include "host/output/output.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

void host_output_full_path(const char* path, char full[OUTPUT_PATH_BYTES]) {
    char folder[OUTPUT_PATH_BYTES];
    if (path[0] == '/' || !getcwd(folder, sizeof folder)) {
        std::snprintf(full, OUTPUT_PATH_BYTES, "%s", path);
        return;
    }
    const char* name = std::strncmp(path, "./", 2) == 0 ? path + 2 : path;
    const int length = std::snprintf(full, OUTPUT_PATH_BYTES, "%s/%s", folder, name);
    if (length >= OUTPUT_PATH_BYTES) {
        std::snprintf(full, OUTPUT_PATH_BYTES, "%s", path); // too long whole: as given
    }
}
