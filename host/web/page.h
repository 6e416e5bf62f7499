// Inside the browser host: what the page's script (page.js) does for it. The page keeps
// the canvas, queues what the person does on it (a script to play among it), and lets the
// program sleep or yield to the browser, which shows a frame and runs its events only
// while the program waits. What the program writes on stderr the page shows.
#pragma once

#include <cstdint>

// What happened on the page, oldest first; page.js gives these numbers.
enum class PageEventKind : int32_t {
    None = 0,
    Pointer = 1,    // the mouse or a finger at the pixel x, y, holding buttons
    Key = 2,        // the key of the shared name in name
    Control = 3,    // Ctrl and a letter: the character code x
    Screenshot = 4, // F12
    Script = 5,     // a script to play, in the file at page_open's script_path; name: its name
};

// A key's name or a script's, with its end.
constexpr int PAGE_NAME_BYTES = 256;

extern "C" {
// Takes over the canvas and the page's input; a script the person gives (dropped on the
// page, chosen with its button, or named by ?script=URL) the page writes to script_path
// in the program's file system before it queues its event. 1 on success; 0 when there is
// no canvas.
int page_open(const char* script_path);
// The next event, taken out of the queue: its kind, with x, y and buttons or the key's name
// (of at most name_bytes with its end) filled in for the kinds that have them. The page's
// button bits are the pointer's: POINTER_LEFT, POINTER_RIGHT. PageEventKind::None when the
// queue is empty.
int32_t page_next_event(int32_t* x, int32_t* y, int32_t* buttons, char* name,
                        int32_t name_bytes);
// Gives the browser its turn: returns at the first event or once timeout_us have passed,
// and at once when an event is waiting.
void page_wait(uint32_t timeout_us);
// Shows the RGB picture of width x height pixels on the canvas and gives the browser its
// turn to draw it. text_mode: the system's pointer shows, since the program draws none.
void page_present(const uint8_t* rgb, int32_t width, int32_t height, int32_t text_mode);
// The RGB picture as a PNG file named path, handed to the person as a download and kept in
// the program's file system. 1 on success; 0 when the browser could not encode it.
int page_save_png(const uint8_t* rgb, int32_t width, int32_t height, const char* path);
// Gives the page back and says on it that the program has ended.
void page_close();
}
