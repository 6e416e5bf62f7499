// The adapter's state and its port decoder: which unit each VGA port reaches, for writes
// and for reads. The adapter's power-on state is the one the video BIOS leaves in mode 3.
#include "pc/machine.h"
#include "pc/vga.h"

#include <span>

Vga vga;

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
    return (vga.misc_output & 0x01) ? COLOUR_PORT_BASE : MONO_PORT_BASE;
}

/*
 * The sequencer, the graphics controller and the CRTC each reach their registers through
 * an index port and a data port. The index port keeps the bits of the index that the unit
 * decodes; a data access then reaches the register the index selects, and an index past
 * the unit's last register reaches nothing: a write is lost and a read finds the bus
 * undriven.
 */
static void data_write(std::span<uint8_t> registers, uint8_t index, uint8_t value) {
    if (index < registers.size()) {
        registers[index] = value;
    }
}

static uint8_t data_read(std::span<const uint8_t> registers, uint8_t index) {
    return index < registers.size() ? registers[index] : UNDRIVEN;
}

void vga_port_write(uint16_t port, uint8_t value) {
    switch (port) {
    case ATTRIBUTE_PORT:
        vga_attribute_write(value);
        return;
    case MISC_OUTPUT_WRITE_PORT:
        vga.misc_output = value;
        return;
    case SEQUENCER_INDEX_PORT:
        vga.sequencer.index = value & SEQ_INDEX_BITS;
        return;
    case SEQUENCER_DATA_PORT:
        data_write(vga.sequencer.registers, vga.sequencer.index, value);
        return;
    case DAC_PEL_MASK_PORT:
        vga_dac_write_pel_mask(value);
        return;
    case DAC_READ_INDEX_PORT:
        vga_dac_write_read_index(value);
        return;
    case DAC_WRITE_INDEX_PORT:
        vga_dac_write_write_index(value);
        return;
    case DAC_DATA_PORT:
        vga_dac_write_data(value);
        return;
    case GRAPHICS_INDEX_PORT:
        vga.graphics.index = value & GC_INDEX_BITS;
        return;
    case GRAPHICS_DATA_PORT:
        data_write(vga.graphics.registers, vga.graphics.index, value);
        return;
    default:
        break;
    }
    if (port == crtc_base() + CRTC_INDEX_PORT) {
        vga.crtc.index = value & CRTC_INDEX_BITS;
    } else if (port == crtc_base() + CRTC_DATA_PORT) {
        data_write(vga.crtc.registers, vga.crtc.index, value);
    }
}

uint8_t vga_port_read(uint16_t port) {
    switch (port) {
    case ATTRIBUTE_PORT:
        return vga_attribute_read_index();
    case ATTRIBUTE_DATA_READ_PORT:
        return vga_attribute_read_data();
    case MISC_OUTPUT_WRITE_PORT:
        return 0x00;
    case SEQUENCER_INDEX_PORT:
        return vga.sequencer.index;
    case SEQUENCER_DATA_PORT:
        return data_read(vga.sequencer.registers, vga.sequencer.index);
    case DAC_PEL_MASK_PORT:
        return vga_dac_read_pel_mask();
    case DAC_READ_INDEX_PORT:
        return vga_dac_read_state();
    case DAC_WRITE_INDEX_PORT:
        return vga_dac_read_write_index();
    case DAC_DATA_PORT:
        return vga_dac_read_data();
    case MISC_OUTPUT_READ_PORT:
        return vga.misc_output;
    case GRAPHICS_INDEX_PORT:
        return vga.graphics.index;
    case GRAPHICS_DATA_PORT:
        return data_read(vga.graphics.registers, vga.graphics.index);
    default:
        break;
    }
    if (port == crtc_base() + CRTC_INDEX_PORT) {
        return vga.crtc.index;
    }
    if (port == crtc_base() + CRTC_DATA_PORT) {
        return data_read(vga.crtc.registers, vga.crtc.index);
    }
    if (port == crtc_base() + INPUT_STATUS_1_PORT) {
        return input_status_1();
    }
    return UNDRIVEN;
}

void vga_reset() {
    vga = {};
    bios_video_set_mode(0x03);
}
