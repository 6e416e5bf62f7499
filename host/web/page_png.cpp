// Screenshots in the browser: the page's canvas encodes the PNG, which becomes a download
// and a file of the program's own file system, where the next free name is looked for.
#include "host/output/output.h"
#include "host/web/page.h"

#include <cstdio>

int host_write_png(const Picture* picture, const char* program, const char* path) {
    if (!page_save_png(picture->rgb, picture->width, picture->height, path)) {
        host_message("%s: cannot write %s: the browser did not encode it", program, path);
        return 0;
    }
    return 1;
}
