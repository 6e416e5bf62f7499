// Writes the demo's picture (tools/picture.h) as the file it reads at start-up.
// Usage: make_picture OUTPUT
#include "tools/picture.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_picture OUTPUT\n");
        return 2;
    }
    return picture_write(argv[1]) ? 0 : 1;
}
