// The registers of the sequencer, the graphics controller and the CRTC behind their index
// and data ports, and the decoding of the fields that shape a CPU access to video memory.
#include "pc/vga.h"

#include <bit>

static VgaRegisters registers;
const VgaRegisters& vga_registers = registers;

static constexpr uint8_t UNDRIVEN = 0xFF;

struct IndexedUnit {
    uint8_t* index;
    uint8_t* registers;
    uint32_t register_count;
    uint8_t index_bits;
};

// By VgaIndexed.
static const IndexedUnit indexed_units[] = {
    {&registers.sequencer.index, registers.sequencer.registers.data(), SEQ_REGISTERS,
     SEQ_INDEX_BITS},
    {&registers.graphics.index, registers.graphics.registers.data(), GC_REGISTERS, GC_INDEX_BITS},
    {&registers.crtc.index, registers.crtc.registers.data(), CRTC_REGISTERS, CRTC_INDEX_BITS},
};

static const IndexedUnit& indexed_unit(VgaIndexed unit) {
    return indexed_units[static_cast<uint32_t>(unit)];
}

// What a register's new value asks of the shortcuts: nothing, weighing the masks again, or
// choosing them all again.
enum class Shortcuts { Kept, Masks, All };

// The fields of the access that register index of unit gives, value being its new content.
// Each register's fields are decoded here and nowhere else, so that working out the access
// anew after a write needs only the register written.
static Shortcuts decode_register(VgaAccess* a, VgaIndexed unit, uint8_t index, uint8_t value) {
    static constexpr uint32_t WINDOW_BASE[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    static constexpr uint32_t WINDOW_BYTES[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    if (unit == VgaIndexed::Sequencer) {
        switch (index) {
        case SEQ_MAP_MASK:
            // Bits 3-0: the planes a CPU write may reach.
            a->map_mask = value & 0x0F;
            return Shortcuts::Masks;
        case SEQ_MEMORY_MODE:
            // Bit 2 = 0: writes at even addresses reach planes 0 and 2, odd ones 1 and 3.
            a->odd_even_writes = (value & 0x04) == 0;
            return Shortcuts::All;
        default:
            return Shortcuts::Kept;
        }
    }
    if (unit != VgaIndexed::Graphics) {
        return Shortcuts::Kept;
    }
    // The single-pixel method writes the bit mask before every pixel: tested first, it is
    // told apart from the others without a jump through the table of the switch below.
    if (index == GC_BIT_MASK) {
        // The same mask for every plane. Only the one-plane shortcut of write mode 0 depends
        // on it.
        a->bit_mask = value * 0x01010101u;
        return a->plain_writes ? Shortcuts::Masks : Shortcuts::Kept;
    }
    switch (index) {
    case GC_SET_RESET:
        a->set_reset = vga_plane_lanes(value);
        return Shortcuts::Kept;
    case GC_ENABLE_SET_RESET:
        a->enable_set_reset = vga_plane_lanes(value);
        return Shortcuts::All;
    case GC_COLOUR_COMPARE:
        a->colour_compare = vga_plane_lanes(value);
        return Shortcuts::Kept;
    case GC_DATA_ROTATE:
        // Bits 2-0: the rotate count; bits 4-3: the function.
        a->rotate_count = value & 0x07;
        a->function_select = (value >> 3) & 0x03;
        return Shortcuts::All;
    case GC_READ_MAP_SELECT:
        // Bits 1-0: the plane that read mode 0 returns.
        a->read_plane = value & 0x03;
        return Shortcuts::Kept;
    case GC_MODE:
        // Bits 1-0: write mode 0..3; bit 3: read mode 0 (a plane) or 1 (colour compare);
        // bit 4: reads take the plane's low bit from address bit 0.
        a->write_mode = value & 0x03;
        a->read_mode = (value >> 3) & 1;
        a->odd_even_reads = (value >> 4) & 1;
        return Shortcuts::All;
    case GC_MISCELLANEOUS: {
        // Bit 1: address bit 0 selects the plane and is cleared in the plane offset.
        // Bits 3-2: the window, 0 A0000h 128 KB, 1 A0000h 64 KB, 2 B0000h 32 KB,
        // 3 B8000h 32 KB.
        a->chain_odd_even = (value >> 1) & 1;
        const uint32_t memory_map = (value >> 2) & 0x03;
        a->window_base = WINDOW_BASE[memory_map];
        a->window_bytes = WINDOW_BYTES[memory_map];
        return Shortcuts::All;
    }
    case GC_COLOUR_DONT_CARE:
        a->colour_dont_care = vga_plane_lanes(value);
        return Shortcuts::Kept;
    default:
        return Shortcuts::Kept;
    }
}

// The write shortcuts that the map mask and the bit mask allow under the seldom-changing
// fields as weighed last.
static void weigh_masks(VgaAccess* a) {
    a->spread_to_all_planes = a->spread_writes && a->map_mask == 0x0F;
    const uint32_t one_plane_enabled = a->map_mask != 0 && (a->map_mask & (a->map_mask - 1)) == 0;
    if (a->plain_writes && a->bit_mask == 0xFFFFFFFF && one_plane_enabled) {
        a->one_plane = &vga_plane_byte(static_cast<uint32_t>(std::countr_zero(a->map_mask)), 0);
    } else {
        a->one_plane = nullptr;
    }
}

// The shortcuts the decoded fields allow, if any.
static void choose_shortcuts(VgaAccess* a) {
    a->plane_read = a->read_mode == 0 && !a->odd_even_reads && !a->chain_odd_even;
    const uint32_t odd_even = a->chain_odd_even | a->odd_even_writes | a->odd_even_reads;
    a->spread_writes = a->write_mode == 2 && a->function_select == 0 && !odd_even;
    a->plain_writes = a->write_mode == 0 && a->enable_set_reset == 0 && a->rotate_count == 0 &&
                      a->function_select == 0 && !odd_even;
    weigh_masks(a);
}

static void follow_shortcuts(VgaAccess* a, Shortcuts shortcuts) {
    if (shortcuts == Shortcuts::Masks) {
        weigh_masks(a);
    } else if (shortcuts == Shortcuts::All) {
        choose_shortcuts(a);
    }
}

/*
 * Each unit reaches its registers through an index port and a data port. The index port
 * keeps the bits of the index that the unit decodes; a data access then reaches the
 * register the index selects, and an index past the unit's last register reaches nothing:
 * a write is lost and a read finds the bus undriven.
 */
// A register that took a new value: its fields decoded again, and the shortcuts after them.
// Kept out of line, so that the test for a new value stays small enough to sit inside the
// port door.
[[gnu::noinline]] static void register_changed(VgaIndexed unit, uint8_t index, uint8_t value) {
    follow_shortcuts(&registers.access, decode_register(&registers.access, unit, index, value));
}

// The register index of the unit takes value, and the access follows. The access is worked
// out from the registers alone, so a register that keeps its value leaves it as it is.
static void register_write(VgaIndexed unit, const IndexedUnit& u, uint8_t index, uint8_t value) {
    if (index < u.register_count && u.registers[index] != value) {
        u.registers[index] = value;
        register_changed(unit, index, value);
    }
}

void vga_index_write(VgaIndexed unit, uint8_t value) {
    const IndexedUnit& u = indexed_unit(unit);
    *u.index = value & u.index_bits;
}

void vga_data_write(VgaIndexed unit, uint8_t value) {
    const IndexedUnit& u = indexed_unit(unit);
    register_write(unit, u, *u.index, value);
}

void vga_index_data_write(VgaIndexed unit, uint8_t index, uint8_t value) {
    const IndexedUnit& u = indexed_unit(unit);
    *u.index = index & u.index_bits;
    register_write(unit, u, index & u.index_bits, value);
}

uint8_t vga_index_read(VgaIndexed unit) {
    return *indexed_unit(unit).index;
}

uint8_t vga_data_read(VgaIndexed unit) {
    const IndexedUnit& u = indexed_unit(unit);
    return *u.index < u.register_count ? u.registers[*u.index] : UNDRIVEN;
}

void vga_registers_reset() {
    registers = {};
    registers.access = vga_access_decode(registers);
}

VgaAccess vga_access_decode(const VgaRegisters& r) {
    VgaAccess a = {};
    for (uint8_t i = 0; i < SEQ_REGISTERS; i++) {
        decode_register(&a, VgaIndexed::Sequencer, i, r.sequencer.registers[i]);
    }
    for (uint8_t i = 0; i < GC_REGISTERS; i++) {
        decode_register(&a, VgaIndexed::Graphics, i, r.graphics.registers[i]);
    }
    choose_shortcuts(&a);
    return a;
}
