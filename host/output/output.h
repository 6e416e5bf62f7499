// The files a run writes: the dump of the text screen, the trace, the recording and the
// screenshots. Each is complete under its real name or not there at all; messages name the
// program and the path. Used by the launcher, the session and the recorder, not by programs.
#pragma once

#include "host/host.h"

#include <cstdio>

// A file a run writes. A regular file is written under a temporary name of its own beside
// the real one and renamed once complete, so that a failed or interrupted write leaves
// nothing under the real name; anything else (a terminal, a pipe, /dev/full) is written
// directly.
struct OutputFile {
    FILE* file;
    const char* path;
    char temporary[OUTPUT_PATH_BYTES]; // empty when written directly
};
// 1 and the file open for writing; 0 after a message on stderr.
int host_output_open(OutputFile* output, const char* program, const char* path);
// Completes the file: flushes and closes it, checks that every write went through, and
// renames it. 1 on success; 0 after a message, leaving nothing under the temporary name.
int host_output_commit(OutputFile* output, const char* program);
// Makes path as an empty file that no other run can make too, reserving the name for a file
// about to be written there; until it is released a signal removes it. 1: reserved; 0: the
// file exists; -1: errno.
int host_output_reserve(const char* path);
// The reserved name holds its complete file (written non-zero), or is given up and removed.
void host_output_release(const char* path, int written);
// Closes a file that is not to be kept, and removes it if it was under a temporary name.
void host_output_discard(OutputFile* output);
// Gives the file its real name at once, while it is still being written: for the
// recording, which is to be there up to the last step however the run ends. 1 on success;
// 0 after a message.
int host_output_name_now(OutputFile* output, const char* program);
// The path that messages show for path: itself when absolute, else joined to the working
// directory.
void host_output_full_path(const char* path, char full[OUTPUT_PATH_BYTES]);
// Removes the temporary files of every output not yet complete; safe in a signal handler,
// where a run that a signal ends calls it.
void host_output_remove_temporaries();

// Writes the picture as an 8-bit RGB PNG file (in the browser, the page encodes it). 1 on
// success; 0 after a message.
int host_write_png(const Picture* picture, const char* program, const char* path);
// Reserves the first free name "<program>-NNNN.png" (0001 to 9999) in the working directory
// for a screenshot about to be written there, into path. 1 on success; -1 with errno when
// none can be made (EEXIST: all are taken).
int host_screenshot_name(const char* program, char path[STEP_PATH_BYTES]);
// 1 when path and other lead to one file: the same name, the same existing file, or the same
// last component in the same folder, links followed, whether the file exists or not.
int host_output_same_file(const char* path, const char* other);
// 1 when path leads out of the working directory: an absolute path, a .. above it, or a
// folder whose links lead elsewhere.
int host_output_outside(const char* path);

// Writes the 80x25 text screen as three blocks of 25 lines of 80 columns, each block
// followed by an empty line but the last: the cells' characters (a blank where there is no
// printable one), their foreground colours and their background colours as hex digits.
void host_dump_text(FILE* file);
