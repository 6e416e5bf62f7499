// The adapter's state and its port decoder: which unit each VGA port reaches, for writes
// and for reads. The adapter's power-on state is the one the video BIOS leaves in mode 3.
#include "pc/machine.h"
#include "pc/vga.h"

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

// The indexed unit that answers at port, and whether as its data port (1) or its index
// port (0); 0 when none does.
static int indexed_port(uint16_t port, VgaIndexed* unit, uint32_t* data) {
    const uint16_t crtc = crtc_base();
    if (port == SEQUENCER_INDEX_PORT || port == SEQUENCER_DATA_PORT) {
        *unit = VgaIndexed::Sequencer;
        *data = port == SEQUENCER_DATA_PORT;
    } else if (port == GRAPHICS_INDEX_PORT || port == GRAPHICS_DATA_PORT) {
        *unit = VgaIndexed::Graphics;
        *data = port == GRAPHICS_DATA_PORT;
    } else if (port == crtc + CRTC_INDEX_PORT || port == crtc + CRTC_DATA_PORT) {
        *unit = VgaIndexed::Crtc;
        *data = port == crtc + CRTC_DATA_PORT;
    } else {
        return 0;
    }
    return 1;
}

void vga_port_write(uint16_t port, uint8_t value) {
    VgaIndexed unit = {};
    uint32_t data = 0;
    if (indexed_port(port, &unit, &data)) {
        if (data) {
            vga_data_write(unit, value);
        } else {
            vga_index_write(unit, value);
        }
        return;
    }
    switch (port) {
    case ATTRIBUTE_PORT:
        vga_attribute_write(value);
        return;
    case MISC_OUTPUT_WRITE_PORT:
        vga.misc_output = value;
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
    default:
        return;
    }
}

// Any other 16-bit output: to an indexed unit's index port its index and then its data in
// one look-up, else a byte to each port.
[[gnu::noinline]] static void other_port_write16(uint16_t port, uint16_t value) {
    VgaIndexed unit = {};
    uint32_t data = 0;
    if (indexed_port(port, &unit, &data) && !data) {
        vga_index_data_write(unit, uint8_t(value), uint8_t(value >> 8));
        return;
    }
    vga_port_write(port, uint8_t(value));
    vga_port_write(uint16_t(port + 1), uint8_t(value >> 8));
}

// The graphics controller and the sequencer, which a drawing program programs all the
// time, are tested first.
void vga_port_write16(uint16_t port, uint16_t value) {
    if (port == GRAPHICS_INDEX_PORT) {
        vga_index_data_write(VgaIndexed::Graphics, uint8_t(value), uint8_t(value >> 8));
        return;
    }
    if (port == SEQUENCER_INDEX_PORT) {
        vga_index_data_write(VgaIndexed::Sequencer, uint8_t(value), uint8_t(value >> 8));
        return;
    }
    other_port_write16(port, value);
}

uint8_t vga_port_read(uint16_t port) {
    VgaIndexed unit = {};
    uint32_t data = 0;
    if (indexed_port(port, &unit, &data)) {
        return data ? vga_data_read(unit) : vga_index_read(unit);
    }
    if (port == crtc_base() + INPUT_STATUS_1_PORT) {
        return input_status_1();
    }
    switch (port) {
    case ATTRIBUTE_PORT:
        return vga_attribute_read_index();
    case ATTRIBUTE_DATA_READ_PORT:
        return vga_attribute_read_data();
    case MISC_OUTPUT_WRITE_PORT:
        return 0x00;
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
    default:
        return UNDRIVEN;
    }
}

void vga_reset() {
    vga = {};
    vga_registers_reset();
    bios_video_set_mode(0x03);
}
