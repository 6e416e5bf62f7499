// The picture loader on files of any contents and size, from empty to past a whole
// bitmap: it reads each whole or partial pixel row the file holds after the header into
// the picture, bottom row first, and leaves every other byte of the picture zero.
#include "tests/fuzz/fuzz_input.h"
#include "windemo/windemo.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// The input's first word sets the file's length, up to two rows past a whole bitmap; the
// file's bytes are the rest of the input, repeated as often as needed.
constexpr uint32_t WHOLE_FILE_BYTES = BMP_HEADER_BYTES + PICTURE_BYTES;
constexpr uint32_t MAX_FILE_BYTES = WHOLE_FILE_BYTES + 2 * PICTURE_ROW_BYTES;

static std::vector<uint8_t> file_bytes(FuzzInput* input) {
    std::vector<uint8_t> file(fuzz_u32(input) % (MAX_FILE_BYTES + 1), 0);
    for (size_t i = 0; i < file.size() && input->size > 0; ++i) {
        file[i] = input->data[i % input->size];
    }
    return file;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input = {data, size};
    const std::vector<uint8_t> file = file_bytes(&input);
    const int fd = memfd_create("picture", 0);
    fuzz_check(fd >= 0);
    fuzz_check(write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()));
    // What an earlier file left in the picture must not survive.
    picture.fill(0xA5);
    load_bmp(("/proc/self/fd/" + std::to_string(fd)).c_str());
    close(fd);

    const size_t pixel_bytes = file.size() > BMP_HEADER_BYTES
                                   ? std::min<size_t>(file.size() - BMP_HEADER_BYTES, PICTURE_BYTES)
                                   : 0;
    for (uint32_t k = 0; k < PICTURE_HEIGHT; ++k) {
        const uint8_t* row = picture.data() + (PICTURE_HEIGHT - 1 - k) * PICTURE_ROW_BYTES;
        const size_t from = static_cast<size_t>(k) * PICTURE_ROW_BYTES;
        const size_t given =
            pixel_bytes > from ? std::min<size_t>(pixel_bytes - from, PICTURE_ROW_BYTES) : 0;
        fuzz_check(given == 0 || std::equal(row, row + given, &file[BMP_HEADER_BYTES + from]));
        fuzz_check(
            std::all_of(row + given, row + PICTURE_ROW_BYTES, [](uint8_t b) { return b == 0; }));
    }
    return 0;
}
