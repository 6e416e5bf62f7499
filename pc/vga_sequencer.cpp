// The sequencer: its index register and the five registers behind it. The map mask and
// the memory mode take effect in the video memory decoder, the clocking mode in the picture.
#include "pc/vga.h"

// The index port keeps bits 2-0; an index past the last register reaches nothing.
static constexpr uint8_t INDEX_BITS = 0x07;

void vga_sequencer_write_index(uint8_t value) {
    vga.sequencer.index = value & INDEX_BITS;
}

uint8_t vga_sequencer_read_index() {
    return vga.sequencer.index;
}

void vga_sequencer_write_data(uint8_t value) {
    if (vga.sequencer.index < SEQ_REGISTERS) {
        vga.sequencer.registers[vga.sequencer.index] = value;
    }
}

uint8_t vga_sequencer_read_data() {
    if (vga.sequencer.index < SEQ_REGISTERS) {
        return vga.sequencer.registers[vga.sequencer.index];
    }
    return 0xFF;
}
