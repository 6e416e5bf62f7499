// Files over DOS (int 21h) through the transfer buffer, the C library's fopen, fread and
// fclose over them, messages on standard output, and files written whole or not at all.
#include "realdos/realdos.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

constexpr uint8_t DOS_INTERRUPT = 0x21;
constexpr uint32_t DOS_CREATE = 0x3C00;
constexpr uint32_t DOS_OPEN_READ = 0x3D00;
constexpr uint32_t DOS_CLOSE = 0x3E00;
constexpr uint32_t DOS_READ = 0x3F00;
constexpr uint32_t DOS_WRITE = 0x4000;
constexpr uint32_t DOS_DELETE = 0x4100;
constexpr uint32_t DOS_ALLOCATE = 0x4800;
constexpr uint32_t DOS_RENAME = 0x5600;
// Standard output, where the loader writes its lines too: the one DOS redirects.
constexpr int32_t STANDARD_OUTPUT = 1;
constexpr size_t PATH_BYTES = 128;

int realdos_transfer_buffer(TransferBuffer* buffer) {
    static TransferBuffer transfer;
    if (!transfer.selector) {
        dos::RealModeRegisters registers = {};
        registers.eax = DOS_ALLOCATE;
        registers.ebx = TRANSFER_BYTES / 16;
        if (realdos_interrupt(DOS_INTERRUPT, &registers)) {
            return 0;
        }
        transfer.segment = static_cast<uint16_t>(registers.eax);
        transfer.selector = realdos_selector(transfer.segment);
    }
    *buffer = transfer;
    return transfer.selector != 0;
}

// One int 21h function on a path put into the transfer buffer (DS:DX), a second path at
// DS:DI, ES = DS. AX after it, or -1 when the carry flag tells an error.
static int32_t path_call(uint32_t function, uint32_t cx, const char* path, const char* second) {
    TransferBuffer buffer;
    const size_t length = std::strlen(path) + 1;
    if (!realdos_transfer_buffer(&buffer) || length > PATH_BYTES ||
        (second && std::strlen(second) + 1 > PATH_BYTES)) {
        return -1;
    }
    realdos_far_write(buffer.selector, 0, path, static_cast<uint32_t>(length));
    dos::RealModeRegisters registers = {};
    if (second) {
        realdos_far_write(buffer.selector, PATH_BYTES, second,
                          static_cast<uint32_t>(std::strlen(second) + 1));
        registers.edi = PATH_BYTES;
    }
    registers.eax = function;
    registers.ecx = cx;
    registers.ds = buffer.segment;
    registers.es = buffer.segment;
    if (realdos_interrupt(DOS_INTERRUPT, &registers)) {
        return -1;
    }
    return static_cast<uint16_t>(registers.eax);
}

int32_t dos_file_open_read(const char* path) {
    return path_call(DOS_OPEN_READ, 0, path, nullptr);
}

int32_t dos_file_create(const char* path) {
    return path_call(DOS_CREATE, 0, path, nullptr);
}

int dos_file_rename(const char* from, const char* to) {
    return path_call(DOS_RENAME, 0, from, to) >= 0;
}

void dos_file_delete(const char* path) {
    path_call(DOS_DELETE, 0, path, nullptr);
}

void dos_file_close(int32_t handle) {
    dos::RealModeRegisters registers = {};
    registers.eax = DOS_CLOSE;
    registers.ebx = static_cast<uint32_t>(handle);
    realdos_interrupt(DOS_INTERRUPT, &registers);
}

// Reads or writes in pieces of the transfer buffer; stops at a short piece.
static int32_t move(uint32_t function, int32_t handle, uint8_t* bytes, uint32_t count) {
    TransferBuffer buffer;
    if (!realdos_transfer_buffer(&buffer)) {
        return -1;
    }
    uint32_t done = 0;
    while (done < count) {
        const uint32_t piece = count - done < TRANSFER_BYTES ? count - done : TRANSFER_BYTES;
        if (function == DOS_WRITE) {
            realdos_far_write(buffer.selector, 0, bytes + done, piece);
        }
        dos::RealModeRegisters registers = {};
        registers.eax = function;
        registers.ebx = static_cast<uint32_t>(handle);
        registers.ecx = piece;
        registers.ds = buffer.segment;
        if (realdos_interrupt(DOS_INTERRUPT, &registers)) {
            return -1;
        }
        const uint32_t moved = static_cast<uint16_t>(registers.eax);
        if (function == DOS_READ) {
            realdos_far_read(buffer.selector, 0, bytes + done, moved);
        }
        done += moved;
        if (moved < piece) {
            break;
        }
    }
    return static_cast<int32_t>(done);
}

int32_t dos_file_read(int32_t handle, void* to, uint32_t count) {
    return move(DOS_READ, handle, static_cast<uint8_t*>(to), count);
}

int32_t dos_file_write(int32_t handle, const void* from, uint32_t count) {
    return move(DOS_WRITE, handle, static_cast<uint8_t*>(const_cast<void*>(from)), count);
}

// The C library's streams are DOS handles: a FILE* is the handle plus one, so that none is
// null.
extern "C" FILE* fopen(const char* path, const char* mode) {
    const int32_t handle = mode[0] == 'r' ? dos_file_open_read(path) : dos_file_create(path);
    return handle < 0 ? nullptr : reinterpret_cast<FILE*>(static_cast<uintptr_t>(handle) + 1);
}

static int32_t handle_of(FILE* file) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(file) - 1);
}

extern "C" size_t fread(void* to, size_t size, size_t count, FILE* file) {
    const int32_t got = size && count ? dos_file_read(handle_of(file), to, size * count) : 0;
    return got < 0 ? 0 : static_cast<size_t>(got) / size;
}

extern "C" int fclose(FILE* file) {
    dos_file_close(handle_of(file));
    return 0;
}

void realdos_message(const char* format, ...) {
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(line, sizeof line - 2, format, arguments);
    va_end(arguments);
    if (length < 0) {
        return;
    }
    size_t end = std::strlen(line);
    line[end++] = '\r';
    line[end++] = '\n';
    dos_file_write(STANDARD_OUTPUT, line, static_cast<uint32_t>(end));
}

// NAME.EXT becomes NAME.$$$, in the same directory.
static int temporary_name(const char* path, char temporary[PATH_BYTES]) {
    const size_t length = std::strlen(path);
    if (length + 5 > PATH_BYTES) {
        return 0;
    }
    std::memcpy(temporary, path, length + 1);
    size_t base = length;
    while (base > 0 && temporary[base - 1] != '.' && temporary[base - 1] != '\\' &&
           temporary[base - 1] != '/' && temporary[base - 1] != ':') {
        --base;
    }
    if (base == 0 || temporary[base - 1] != '.') {
        base = length + 1;
        temporary[length] = '.';
    }
    std::memcpy(temporary + base, "$$$", 4);
    return 1;
}

int output_open(DosOutput* output, const char* path) {
    *output = {};
    output->path = path;
    if (!temporary_name(path, output->temporary) ||
        (output->handle = dos_file_create(output->temporary)) < 0) {
        realdos_message("cannot write %s", path);
        return 0;
    }
    return 1;
}

static void flush(DosOutput* output) {
    if (!output->failed && output->buffered &&
        dos_file_write(output->handle, output->buffer, output->buffered) !=
            static_cast<int32_t>(output->buffered)) {
        output->failed = 1;
    }
    output->buffered = 0;
}

void output_write(DosOutput* output, const void* bytes, uint32_t count) {
    const auto* from = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const uint32_t room = OUTPUT_BUFFER_BYTES - output->buffered;
        const uint32_t piece = count < room ? count : room;
        std::memcpy(output->buffer + output->buffered, from, piece);
        output->buffered += piece;
        from += piece;
        count -= piece;
        if (output->buffered == OUTPUT_BUFFER_BYTES) {
            flush(output);
        }
    }
}

int output_commit(DosOutput* output) {
    flush(output);
    dos_file_close(output->handle);
    if (!output->failed) {
        dos_file_delete(output->path);
        if (dos_file_rename(output->temporary, output->path)) {
            return 1;
        }
    }
    dos_file_delete(output->temporary);
    realdos_message("cannot write %s", output->path);
    return 0;
}
