// The runtime of the programs on real DOS, inside: what its files share. The programs see
// only the doors of dos/dos.h and the C library's few functions; the loader (loader.asm)
// starts the image at start.asm and serves int 31h.
#pragma once

#include "dos/dos.h"

#include <cstdint>

// The errorlevel of a program stopped by a CPU exception or a broken invariant; the
// runtime's other failures end with the hosts' EXIT_BAD_USE (host/vocabulary.h).
constexpr int EXIT_FAULT = 3;

// Segments of conventional memory the runtime reads.
constexpr uint16_t BIOS_DATA_SEGMENT = 0x0040;
constexpr uint16_t TEXT_SEGMENT = 0xB800;
constexpr uint16_t VIDEO_SEGMENT = 0xA000;

// The colour text screen at TEXT_SEGMENT, a character and an attribute byte a cell.
using dos::TEXT_COLUMNS;
using dos::TEXT_ROWS;

// The image's entry, from start.asm: runs the program and gives the errorlevel.
extern "C" int realdos_start(uint32_t psp_segment);

// A selector for a real-mode segment, from DPMI 0002h.
uint16_t realdos_selector(uint16_t segment);

// Copies between the program's memory and offset onwards in selector's segment.
void realdos_far_read(uint16_t selector, uint32_t offset, void* to, uint32_t count);
void realdos_far_write(uint16_t selector, uint32_t offset, const void* from, uint32_t count);

// A real-mode software interrupt with registers, through DPMI 0300h; the carry flag after it.
uint32_t realdos_interrupt(uint8_t number, dos::RealModeRegisters* registers);
// A far call from real mode to segment:offset with registers, through DPMI 0301h.
void realdos_far_call(uint16_t segment, uint16_t offset, dos::RealModeRegisters* registers);

// A file written under a temporary name beside its own (the same name, extension $$$) and
// renamed once complete, so that a failed write leaves nothing under the real name. Its
// buffer is as large as the DOS transfer buffer, so that a flush is one write.
constexpr uint32_t OUTPUT_BUFFER_BYTES = 32768;
struct DosOutput {
    const char* path;
    char temporary[128];
    int32_t handle;
    uint32_t failed;
    uint32_t buffered;
    uint8_t buffer[OUTPUT_BUFFER_BYTES];
};
int output_open(DosOutput* output, const char* path);
void output_write(DosOutput* output, const void* bytes, uint32_t count);
// 1 when everything was written and the file has its name; 0 after a message.
int output_commit(DosOutput* output);

// The BIOS timer's ticks since midnight, and the ticks from first to last of them.
uint32_t bios_ticks();
uint32_t bios_ticks_between(uint32_t first, uint32_t last);
// Keystrokes in the BIOS buffer, and one put into it (int 16h 05h). 1 when it fitted.
int bios_key_waiting();
int bios_key_push(uint8_t code, uint8_t scan_code);

// The script: when the command line names one, the runtime feeds its steps to the program
// at its kbhit and getch polls, and its waits are the program's clock.
int script_begin(const char* path);
int script_active();
void script_poll();
// The script's clock; the first call starts its count.
int32_t script_clock();
// 1 when every step went well (the script read to its end and every screenshot written).
int script_end();
// The program's calls of int 33h that the script's mouse needs to know: the handler, the
// range and the position it sets.
void script_watch_mouse(const dos::RealModeRegisters* registers);

// --time: the run timed by the BIOS timer, by the runtime alone, so that the program's own
// traffic stays the same: start-up from timing_start, at the program's start, to its first
// keyboard poll; the script's steps from the first to the poll that finds the script over.
// Each does nothing unless timing_start ran; timing_report prints what was timed.
void timing_start();
void timing_poll();
void timing_step();
void timing_script_over();
void timing_report();

// The screen as the adapter shows it, written as an 8-bit RGB PNG. 1 on success.
int screenshot_write(const char* path);
// The text screen in the headless host's dump format. 1 on success.
int dump_write(const char* path);

// The console's cursor put where the BIOS shows it, for the DOS prompt after the program.
void console_finish();
