// The hosts' messages on standard error. Most repeat some input (an option, a file name, a
// script line), which may hold escape sequences that a terminal would act on; every control
// byte is shown as \xNN instead.
#include "host/vocabulary.h"

#include <cstdio>

#include <cstdarg>

// Room for a path at its longest and the words around it.
constexpr int MESSAGE_BYTES = OUTPUT_PATH_BYTES + 512;
// The most bytes one byte of the message becomes.
constexpr int ESCAPED_BYTES = 4;

void host_message(const char* format, ...) {
    char text[MESSAGE_BYTES];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    char shown[MESSAGE_BYTES * ESCAPED_BYTES + 1];
    size_t length = 0;
    for (const char* c = text; *c; c++) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < ' ' || byte == 127) {
            length += static_cast<size_t>(
                std::snprintf(shown + length, sizeof shown - length, "\\x%02x", byte));
        } else {
            shown[length++] = *c;
        }
    }
    shown[length++] = '\n';
    std::fwrite(shown, 1, length, stderr);
}
