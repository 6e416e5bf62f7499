// The demo's picture: a 1024x768 uncompressed 24-bit bitmap, bottom-up rows after a 54-byte
// header, of periwinkle flowers on leaves, drawn procedurally and deterministically, the
// same on every machine the build runs on.
#pragma once

// Writes the picture's file at path. 1 on success; 0 after naming path and the error on
// stderr.
int picture_write(const char* path);
