// In the browser windemo draws its picture into the page's in-memory file system before the
// program starts, where it opens it as vinca.bmp: a page that carried the file would weigh
// 2.36 MB more. Should the drawing fail, the program runs as without the file.
#include "tools/picture.h"

[[gnu::constructor]] static void draw_picture() {
    picture_write("vinca.bmp");
}
