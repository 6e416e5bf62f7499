// Formatted text: the conversions the runtime, the programs and the script parser use (%d %u
// %x %s %%, with l and ll, a width and the flag 0).
#include <cstdarg>
#include <cstdint>
#include <cstdio>

struct Sink {
    char* text;
    size_t capacity;
    size_t length;
};

static void put(Sink* sink, char character) {
    if (sink->length + 1 < sink->capacity) {
        sink->text[sink->length] = character;
    }
    ++sink->length;
}

static void put_padded(Sink* sink, const char* text, size_t length, int width, char pad) {
    int fill = width > static_cast<int>(length) ? width - static_cast<int>(length) : 0;
    if (pad == '0' && (*text == '-') && length > 0) {
        put(sink, *text++);
        --length;
    }
    for (; fill > 0; --fill) {
        put(sink, pad);
    }
    for (size_t i = 0; i < length; ++i) {
        put(sink, text[i]);
    }
}

// The digits of value in base, most significant first, into digits; their count.
static size_t digits_of(uint64_t value, unsigned base, char digits[24]) {
    const char* symbols = "0123456789abcdef";
    char reversed[24];
    size_t count = 0;
    do {
        reversed[count++] = symbols[value % base];
        value /= base;
    } while (value);
    for (size_t i = 0; i < count; ++i) {
        digits[i] = reversed[count - 1 - i];
    }
    return count;
}

extern "C" int vsnprintf(char* text, size_t capacity, const char* format, va_list arguments) {
    Sink sink = {text, capacity, 0};
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            put(&sink, *f);
            continue;
        }
        ++f;
        char pad = ' ';
        for (; *f == '0'; ++f) {
            pad = '0';
        }
        int width = 0;
        for (; *f >= '0' && *f <= '9'; ++f) {
            width = width * 10 + (*f - '0');
        }
        int longs = 0;
        for (; *f == 'l'; ++f) {
            ++longs;
        }
        char digits[24];
        switch (*f) {
        case 'd': {
            const int64_t value = longs == 2 ? va_arg(arguments, long long)
                                  : longs    ? va_arg(arguments, long)
                                             : va_arg(arguments, int);
            const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
            const size_t sign = value < 0;
            digits[0] = '-';
            const size_t count = digits_of(magnitude, 10, digits + sign) + sign;
            put_padded(&sink, digits, count, width, pad);
            break;
        }
        case 'u':
        case 'x': {
            const uint64_t value = longs == 2 ? va_arg(arguments, unsigned long long)
                                   : longs    ? va_arg(arguments, unsigned long)
                                              : va_arg(arguments, unsigned);
            const size_t count = digits_of(value, *f == 'u' ? 10 : 16, digits);
            put_padded(&sink, digits, count, width, pad);
            break;
        }
        case 's': {
            const char* string = va_arg(arguments, const char*);
            size_t length = 0;
            while (string[length]) {
                ++length;
            }
            put_padded(&sink, string, length, width, ' ');
            break;
        }
        case '%':
            put(&sink, '%');
            break;
        default:
            return -1;
        }
    }
    if (capacity > 0) {
        text[sink.length < capacity ? sink.length : capacity - 1] = '\0';
    }
    return static_cast<int>(sink.length);
}

extern "C" int snprintf(char* text, size_t capacity, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(text, capacity, format, arguments);
    va_end(arguments);
    return length;
}
