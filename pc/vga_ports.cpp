// The adapter's state and its port decoder: which unit each VGA port reaches, for writes
// and for reads. The adapter's power-on state is the one the video BIOS leaves in mode 3.
#include "pc/machine.h"
#include "pc/vga.h"

Vga vga;

// The VGA's ports. The CRTC and input status 1 answer at 3Dxh when misc output bit 0 is
// 1 (colour) and at 3Bxh when it is 0 (mono); the other base is then not the adapter's.
static constexpr uint16_t ATTRIBUTE = 0x3C0;           // w: index or data; r: index
static constexpr uint16_t ATTRIBUTE_DATA_READ = 0x3C1; // r: selected register, no toggle
static constexpr uint16_t MISC_OUTPUT_WRITE = 0x3C2;   // w: misc output; r: status 0
static constexpr uint16_t SEQUENCER_INDEX = 0x3C4;
static constexpr uint16_t SEQUENCER_DATA = 0x3C5;
static constexpr uint16_t DAC_PEL_MASK = 0x3C6;    // ANDed with every DAC index shown
static constexpr uint16_t DAC_READ_INDEX = 0x3C7;  // w: read position; r: DAC state
static constexpr uint16_t DAC_WRITE_INDEX = 0x3C8; // w and r: write position
static constexpr uint16_t DAC_DATA = 0x3C9;        // components, three per entry
static constexpr uint16_t MISC_OUTPUT_READ = 0x3CC;
static constexpr uint16_t GRAPHICS_INDEX = 0x3CE;
static constexpr uint16_t GRAPHICS_DATA = 0x3CF;
static constexpr uint16_t CRTC_INDEX = 0x004;     // + 3B0h or 3D0h
static constexpr uint16_t CRTC_DATA = 0x005;      // + 3B0h or 3D0h
static constexpr uint16_t INPUT_STATUS_1 = 0x00A; // + 3B0h or 3D0h; r: resets flip-flop

static constexpr uint8_t CRTC_INDEX_BITS = 0x1F;
static constexpr uint8_t UNDRIVEN = 0xFF;

// Input status 1: bit 0 display blanked, bit 3 vertical retrace. The model has no beam,
// so successive reads alternate between active display and retrace, and a program that
// waits for either edge sees it.
static uint8_t input_status_1() {
    uint8_t value = (vga.retrace_phase & 1) ? 0x09 : 0x00;
    vga.retrace_phase ^= 1;
    vga_attribute_reset_flip_flop();
    return value;
}

static uint16_t crtc_base() {
    return (vga.misc_output & 0x01) ? 0x3D0 : 0x3B0;
}

void vga_port_write(uint16_t port, uint8_t value) {
    switch (port) {
    case ATTRIBUTE:
        vga_attribute_write(value);
        return;
    case MISC_OUTPUT_WRITE:
        vga.misc_output = value;
        return;
    case SEQUENCER_INDEX:
        vga_sequencer_write_index(value);
        return;
    case SEQUENCER_DATA:
        vga_sequencer_write_data(value);
        return;
    case DAC_PEL_MASK:
        vga_dac_write_pel_mask(value);
        return;
    case DAC_READ_INDEX:
        vga_dac_write_read_index(value);
        return;
    case DAC_WRITE_INDEX:
        vga_dac_write_write_index(value);
        return;
    case DAC_DATA:
        vga_dac_write_data(value);
        return;
    case GRAPHICS_INDEX:
        vga_graphics_write_index(value);
        return;
    case GRAPHICS_DATA:
        vga_graphics_write_data(value);
        return;
    default:
        break;
    }
    if (port == crtc_base() + CRTC_INDEX) {
        vga.crtc.index = value & CRTC_INDEX_BITS;
    } else if (port == crtc_base() + CRTC_DATA && vga.crtc.index < CRTC_REGISTERS) {
        vga.crtc.registers[vga.crtc.index] = value;
    }
}

uint8_t vga_port_read(uint16_t port) {
    switch (port) {
    case ATTRIBUTE:
        return vga_attribute_read_index();
    case ATTRIBUTE_DATA_READ:
        return vga_attribute_read_data();
    case MISC_OUTPUT_WRITE:
        return 0x00;
    case SEQUENCER_INDEX:
        return vga_sequencer_read_index();
    case SEQUENCER_DATA:
        return vga_sequencer_read_data();
    case DAC_PEL_MASK:
        return vga_dac_read_pel_mask();
    case DAC_READ_INDEX:
        return vga_dac_read_state();
    case DAC_WRITE_INDEX:
        return vga_dac_read_write_index();
    case DAC_DATA:
        return vga_dac_read_data();
    case MISC_OUTPUT_READ:
        return vga.misc_output;
    case GRAPHICS_INDEX:
        return vga_graphics_read_index();
    case GRAPHICS_DATA:
        return vga_graphics_read_data();
    default:
        break;
    }
    if (port == crtc_base() + CRTC_INDEX) {
        return vga.crtc.index;
    }
    if (port == crtc_base() + CRTC_DATA) {
        return vga.crtc.index < CRTC_REGISTERS ? vga.crtc.registers[vga.crtc.index] : 0x00;
    }
    if (port == crtc_base() + INPUT_STATUS_1) {
        return input_status_1();
    }
    return UNDRIVEN;
}

void vga_reset() {
    vga = {};
    bios_video_set_mode(0x03);
}
