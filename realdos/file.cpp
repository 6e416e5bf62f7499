// Files over DOS (int 21h) through the transfer buffer, the C library's streams over them,
// and files written whole or not at all.
#include "realdos/realdos.h"

#include "host/vocabulary.h"

#include <sys/stat.h>

#include <cerrno>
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

// The DOS transfer buffer: conventional memory that DOS reads and writes for the program.
constexpr uint32_t TRANSFER_BYTES = OUTPUT_BUFFER_BYTES;
struct TransferBuffer {
    uint16_t segment;
    uint16_t selector;
};

// 0 when DOS has no memory for it.
static int realdos_transfer_buffer(TransferBuffer* buffer) {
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
// DOS's error codes as the C library's: 2 file and 3 path not found, 5 access denied.
static int error_number(uint32_t dos_error) {
    return dos_error == 2 || dos_error == 3 ? ENOENT : dos_error == 5 ? EACCES : EIO;
}

static int32_t path_call(uint32_t function, uint32_t cx, const char* path, const char* second,
                         int* error = nullptr) {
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
        if (error) {
            *error = error_number(static_cast<uint16_t>(registers.eax));
        }
        return -1;
    }
    return static_cast<uint16_t>(registers.eax);
}

static int dos_file_rename(const char* from, const char* to) {
    return path_call(DOS_RENAME, 0, from, to) >= 0;
}

static void dos_file_delete(const char* path) {
    path_call(DOS_DELETE, 0, path, nullptr);
}

static void dos_file_close(int32_t handle) {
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

// DOS files by handle: read and write give the bytes moved, or -1 on an error.
static int32_t dos_file_read(int32_t handle, void* to, uint32_t count) {
    return move(DOS_READ, handle, static_cast<uint8_t*>(to), count);
}

static int32_t dos_file_write(int32_t handle, const void* from, uint32_t count) {
    return move(DOS_WRITE, handle, static_cast<uint8_t*>(const_cast<void*>(from)), count);
}

/*
 * The C library's streams, as far as the programs and the hosts' shared files use them: a
 * stream is a DOS handle with a read buffer, so that getc costs no DOS call a byte. Output
 * to standard error goes to standard output, the stream DOS can redirect, with CR LF line
 * ends as the DOS console wants them.
 */
struct Stream {
    int32_t handle;
    uint32_t in_use;
    uint32_t error;
    uint32_t filled;
    uint32_t next;
    uint8_t buffer[512];
};

constexpr int STREAM_COUNT = 8;
static Stream streams[STREAM_COUNT];
static Stream standard_output = {STANDARD_OUTPUT, 1, 0, 0, 0, {}};
FILE* stderr = reinterpret_cast<FILE*>(&standard_output);

static Stream* stream_of(FILE* file) {
    return reinterpret_cast<Stream*>(file);
}

// Streams read; files are written through DosOutput, whole or not at all.
extern "C" FILE* fopen(const char* path, const char* mode) {
    if (mode[0] != 'r') {
        errno = EINVAL;
        return nullptr;
    }
    Stream* stream = nullptr;
    for (Stream& candidate : streams) {
        if (!candidate.in_use) {
            stream = &candidate;
            break;
        }
    }
    if (!stream) {
        errno = EMFILE;
        return nullptr;
    }
    const int32_t handle = path_call(DOS_OPEN_READ, 0, path, nullptr, &errno);
    if (handle < 0) {
        return nullptr;
    }
    *stream = {handle, 1, 0, 0, 0, {}};
    return reinterpret_cast<FILE*>(stream);
}

extern "C" size_t fread(void* to, size_t size, size_t count, FILE* file) {
    Stream* stream = stream_of(file);
    auto* bytes = static_cast<uint8_t*>(to);
    const size_t wanted = size * count;
    const size_t buffered = stream->filled - stream->next;
    size_t done = buffered < wanted ? buffered : wanted;
    std::memcpy(bytes, stream->buffer + stream->next, done);
    stream->next += static_cast<uint32_t>(done);
    if (done < wanted) {
        const int32_t got =
            dos_file_read(stream->handle, bytes + done, static_cast<uint32_t>(wanted - done));
        stream->error |= got < 0;
        done += got > 0 ? static_cast<size_t>(got) : 0;
    }
    return size ? done / size : 0;
}

extern "C" int getc(FILE* file) {
    Stream* stream = stream_of(file);
    if (stream->next == stream->filled) {
        const int32_t got = dos_file_read(stream->handle, stream->buffer, sizeof stream->buffer);
        if (got <= 0) {
            stream->error |= got < 0;
            return EOF;
        }
        stream->filled = static_cast<uint32_t>(got);
        stream->next = 0;
    }
    return stream->buffer[stream->next++];
}

extern "C" size_t fwrite(const void* from, size_t size, size_t count, FILE* file) {
    Stream* stream = stream_of(file);
    const auto* bytes = static_cast<const uint8_t*>(from);
    const size_t total = size * count;
    size_t start = 0;
    for (size_t i = 0; i <= total; ++i) {
        if (i == total || (bytes[i] == '\n' && stream == &standard_output)) {
            const uint32_t piece = static_cast<uint32_t>(i - start);
            if (dos_file_write(stream->handle, bytes + start, piece) != int32_t(piece) ||
                (i < total && dos_file_write(stream->handle, "\r\n", 2) != 2)) {
                stream->error = 1;
                return 0;
            }
            start = i + 1;
        }
    }
    return count;
}

extern "C" int ferror(FILE* file) {
    return static_cast<int>(stream_of(file)->error);
}

extern "C" int fileno(FILE* file) {
    return stream_of(file)->handle;
}

extern "C" int fclose(FILE* file) {
    Stream* stream = stream_of(file);
    dos_file_close(stream->handle);
    *stream = {};
    return 0;
}

// A handle is a device or a regular file; DOS opens no directories.
extern "C" int fstat(int handle, struct stat* status) {
    constexpr uint32_t DOS_DEVICE_INFORMATION = 0x4400;
    constexpr uint32_t IS_DEVICE = 0x80;
    dos::RealModeRegisters registers = {};
    registers.eax = DOS_DEVICE_INFORMATION;
    registers.ebx = static_cast<uint32_t>(handle);
    if (realdos_interrupt(DOS_INTERRUPT, &registers)) {
        errno = EBADF;
        return -1;
    }
    std::memset(status, 0, sizeof *status);
    status->st_mode = registers.edx & IS_DEVICE ? S_IFCHR : S_IFREG;
    return 0;
}

// The texts of the errors fopen gives, as the C library words them.
extern "C" char* strerror(int number) {
    static char no_entry[] = "No such file or directory";
    static char denied[] = "Permission denied";
    static char too_many[] = "Too many open files";
    static char other[] = "Input/output error";
    return number == ENOENT   ? no_entry
           : number == EACCES ? denied
           : number == EMFILE ? too_many
                              : other;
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
        (output->handle = path_call(DOS_CREATE, 0, output->temporary, nullptr)) < 0) {
        host_message("cannot write %s", path);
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
    host_message("cannot write %s", output->path);
    return 0;
}
