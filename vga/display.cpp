// The display mode and the palette: switching to mode 12h and back to text mode, noting
// the colours mode 12h shows and loading the driver's own 16 colours into the DAC.
#include "vga/driver.h"

const std::array<Colour, 16> system_palette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0x404040, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

uint16_t open_screen_selector;

static constexpr uint16_t ATTRIBUTE_PORT = 0x3C0;      // index and data writes, by a toggle
static constexpr uint16_t ATTRIBUTE_READ_PORT = 0x3C1; // data of the indexed register
static constexpr uint16_t DAC_READ_INDEX_PORT = 0x3C7;
static constexpr uint16_t DAC_WRITE_INDEX_PORT = 0x3C8;
static constexpr uint16_t DAC_DATA_PORT = 0x3C9;     // red, green, blue; then the next entry
static constexpr uint16_t INPUT_STATUS_PORT = 0x3DA; // a read sets the toggle to "index"

// Bit 5 of an attribute index: the picture is shown; while clear, the screen is blanked
// and the palette registers accept writes.
static constexpr uint8_t ATTRIBUTE_SHOW = 0x20;
static constexpr uint8_t ATTRIBUTE_MODE_CONTROL = 0x10; // bit 7: colour select gives bits 5-4
static constexpr uint8_t ATTRIBUTE_COLOUR_SELECT = 0x14;

static constexpr uint16_t VIDEO_SEGMENT = 0xA000;
static constexpr uint8_t VIDEO_INTERRUPT = 0x10;
static constexpr uint16_t TEXT_MODE = 0x03;

static void set_mode(uint16_t mode) {
    dos::RealModeRegisters registers{};
    registers.eax = mode; // AH = 00h, set mode
    dos::dpmi_simulate_interrupt(VIDEO_INTERRUPT, &registers);
}

static uint8_t attribute_read(uint8_t index) {
    static_cast<void>(dos::port_in8(INPUT_STATUS_PORT));
    dos::port_out8(ATTRIBUTE_PORT, index);
    return dos::port_in8(ATTRIBUTE_READ_PORT);
}

// A DAC value is 6 bits; a Colour component holds it shifted left by two.
static uint8_t dac_component(Colour colour, uint32_t shift) {
    return static_cast<uint8_t>((colour >> shift & 0xFF) >> 2);
}

static void dac_load(const std::array<Colour, 16>& colours) {
    dos::port_out8(DAC_WRITE_INDEX_PORT, 0);
    for (const Colour colour : colours) {
        dos::port_out8(DAC_DATA_PORT, dac_component(colour, 16));
        dos::port_out8(DAC_DATA_PORT, dac_component(colour, 8));
        dos::port_out8(DAC_DATA_PORT, dac_component(colour, 0));
    }
}

// The colours mode 12h shows: pixel value i goes through palette register i, to which the
// colour select register adds the top bits of the DAC entry (bits 5-4 as well when bit 7 of
// mode control is set).
static void note_palette(Screen* screen) {
    const uint8_t colour_select = attribute_read(ATTRIBUTE_COLOUR_SELECT | ATTRIBUTE_SHOW);
    const uint8_t mode_control = attribute_read(ATTRIBUTE_MODE_CONTROL | ATTRIBUTE_SHOW);
    const uint8_t high = static_cast<uint8_t>((colour_select & 0x0C) << 4);
    const uint8_t low = static_cast<uint8_t>((colour_select & 0x03) << 4);
    for (uint8_t i = 0; i < 16; ++i) {
        const uint8_t p = attribute_read(i | ATTRIBUTE_SHOW);
        uint8_t entry = (mode_control & 0x80) ? (p & 0x0F) | low : p & 0x3F;
        entry |= high;
        dos::port_out8(DAC_READ_INDEX_PORT, entry);
        const uint32_t red = dos::port_in8(DAC_DATA_PORT);
        const uint32_t green = dos::port_in8(DAC_DATA_PORT);
        const uint32_t blue = dos::port_in8(DAC_DATA_PORT);
        screen->saved_palette[i] =
            (red * 4 & 0xFF) << 16 | (green * 4 & 0xFF) << 8 | (blue * 4 & 0xFF);
    }
}

// Pixel value i selects DAC entry i (with whatever the colour select register adds, which
// stays as the BIOS set it). The palette registers take writes only while the screen is
// blanked, so the picture is shown again afterwards.
static void identity_palette() {
    static_cast<void>(dos::port_in8(INPUT_STATUS_PORT));
    for (uint8_t i = 0; i < 16; ++i) {
        dos::port_out8(ATTRIBUTE_PORT, i);
        dos::port_out8(ATTRIBUTE_PORT, i);
    }
    dos::port_out8(ATTRIBUTE_PORT, ATTRIBUTE_SHOW);
}

int32_t screen_open(Screen* screen, const int32_t* geometry) {
    if (geometry[0] != SCREEN_WIDTH || geometry[1] != SCREEN_HEIGHT ||
        geometry[2] != SCREEN_DEPTH) {
        return 0;
    }
    dos::dpmi_segment_to_selector(VIDEO_SEGMENT, &screen->video_selector);
    open_screen_selector = screen->video_selector;
    // The colours are noted after the switch: those of mode 12h, not of the mode before.
    set_mode(SCREEN_BIOS_MODE);
    note_palette(screen);
    identity_palette();
    dac_load(system_palette);
    screen->width = SCREEN_WIDTH;
    screen->height = SCREEN_HEIGHT;
    screen->depth = SCREEN_DEPTH;
    screen->bios_mode = SCREEN_BIOS_MODE;
    return 1;
}

// The noted colours go back to DAC entries 0..15, the ones pixel values 0..15 show under
// the identity palette; the palette registers themselves are not restored.
void screen_close(Screen* screen) {
    dac_load(screen->saved_palette);
    set_mode(TEXT_MODE);
}
