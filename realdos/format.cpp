// Formatted text: the conversions the runtime and the script parser use (%d %i %u %x %X %c
// %s %%, with l and ll, a width and the flags 0 and -).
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

static void put_padded(Sink* sink, const char* text, size_t length, int width, int left, char pad) {
    int fill = width > static_cast<int>(length) ? width - static_cast<int>(length) : 0;
    if (!left && pad == '0' && (*text == '-') && length > 0) {
        put(sink, *text++);
        --length;
    }
    for (; !left && fill > 0; --fill) {
        put(sink, pad);
    }
    for (size_t i = 0; i < length; ++i) {
        put(sink, text[i]);
    }
    for (; left && fill > 0; --fill) {
        put(sink, ' ');
    }
}

// The digits of value in base, most significant first, into digits; their count.
static size_t digits_of(uint64_t value, unsigned base, int upper, char digits[24]) {
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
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
        int left = 0;
        char pad = ' ';
        for (; *f == '-' || *f == '0'; ++f) {
            left |= *f == '-';
            pad = *f == '0' ? '0' : pad;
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
        case 'd':
        case 'i': {
            const int64_t value = longs == 2 ? va_arg(arguments, long long)
                                  : longs    ? va_arg(arguments, long)
                                             : va_arg(arguments, int);
            const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
            const size_t sign = value < 0;
            digits[0] = '-';
            const size_t count = digits_of(magnitude, 10, 0, digits + sign) + sign;
            put_padded(&sink, digits, count, width, left, pad);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            const uint64_t value = longs == 2 ? va_arg(arguments, unsigned long long)
                                   : longs    ? va_arg(arguments, unsigned long)
                                              : va_arg(arguments, unsigned);
            const size_t count = digits_of(value, *f == 'u' ? 10 : 16, *f == 'X', digits);
            put_padded(&sink, digits, count, width, left, pad);
            break;
        }
        case 'c':
            digits[0] = static_cast<char>(va_arg(arguments, int));
            put_padded(&sink, digits, 1, width, left, ' ');
            break;
        case 's': {
            const char* string = va_arg(arguments, const char*);
            size_t length = 0;
            while (string[length]) {
                ++length;
            }
            put_padded(&sink, string, length, width, left, ' ');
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
