// The C library's memory and string functions the programs and the script parser use, and
// the 64-bit division the compiler calls for: the system's libgcc is not linked, since its
// functions begin with an instruction a 486 rejects.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>

// Declared here rather than by <cstring>, whose C++ overloads of strchr and strpbrk differ
// from the C functions they call.
extern "C" {
void* memcpy(void* to, const void* from, size_t count);
void* memset(void* to, int value, size_t count);
void* memmove(void* to, const void* from, size_t count);
size_t strlen(const char* text);
int strcmp(const char* a, const char* b);
char* strchr(const char* text, int character);
char* strpbrk(const char* text, const char* set);
char* strtok(char* text, const char* separators);
long strtol(const char* text, char** end, int base);
uint64_t __udivdi3(uint64_t dividend, uint64_t divisor);
uint64_t __umoddi3(uint64_t dividend, uint64_t divisor);
uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder);

void* memcpy(void* to, const void* from, size_t count) {
    void* start = to;
    asm volatile("cld\n\trep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return start;
}

void* memset(void* to, int value, size_t count) {
    void* start = to;
    asm volatile("cld\n\trep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return start;
}

void* memmove(void* to, const void* from, size_t count) {
    auto* t = static_cast<unsigned char*>(to);
    const auto* f = static_cast<const unsigned char*>(from);
    if (t <= f) {
        return memcpy(to, from, count);
    }
    while (count-- > 0) {
        t[count] = f[count];
    }
    return to;
}

size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length]) {
        ++length;
    }
    return length;
}

int strcmp(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

char* strchr(const char* text, int character) {
    for (;; ++text) {
        if (*text == static_cast<char>(character)) {
            return const_cast<char*>(text);
        }
        if (!*text) {
            return nullptr;
        }
    }
}

char* strpbrk(const char* text, const char* set) {
    for (; *text; ++text) {
        if (strchr(set, *text)) {
            return const_cast<char*>(text);
        }
    }
    return nullptr;
}

char* strtok(char* text, const char* separators) {
    static char* rest;
    char* start = text ? text : rest;
    if (!start) {
        return nullptr;
    }
    while (*start && strchr(separators, *start)) {
        ++start;
    }
    if (!*start) {
        rest = nullptr;
        return nullptr;
    }
    char* end = start;
    while (*end && !strchr(separators, *end)) {
        ++end;
    }
    rest = *end ? end + 1 : nullptr;
    *end = '\0';
    return start;
}

static int error_number;
int* __errno_location() {
    return &error_number;
}

// Decimal only, as the script language writes its numbers; ERANGE past a long.
long strtol(const char* text, char** end, int) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    const int negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    const char* digits = p;
    unsigned long magnitude = 0;
    int overflow = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (magnitude > (static_cast<unsigned long>(LONG_MAX) + 1 - digit) / 10) {
            overflow = 1;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (end) {
        *end = const_cast<char*>(p == digits ? text : p);
    }
    const unsigned long limit = static_cast<unsigned long>(LONG_MAX) + (negative ? 1 : 0);
    if (overflow || magnitude > limit) {
        errno = ERANGE;
        return negative ? LONG_MIN : LONG_MAX;
    }
    return negative ? static_cast<long>(0 - magnitude) : static_cast<long>(magnitude);
}

// Unsigned 64-bit division by shift and subtract.
static uint64_t divide(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    uint64_t quotient = 0, rest = 0;
    for (int bit = 63; bit >= 0; --bit) {
        rest = rest << 1 | (dividend >> bit & 1);
        if (rest >= divisor) {
            rest -= divisor;
            quotient |= uint64_t{1} << bit;
        }
    }
    *remainder = rest;
    return quotient;
}

uint64_t __udivdi3(uint64_t dividend, uint64_t divisor) {
    uint64_t remainder;
    return divide(dividend, divisor, &remainder);
}

uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    uint64_t rest;
    const uint64_t quotient = divide(dividend, divisor, &rest);
    if (remainder) {
        *remainder = rest;
    }
    return quotient;
}

uint64_t __umoddi3(uint64_t dividend, uint64_t divisor) {
    uint64_t remainder;
    divide(dividend, divisor, &remainder);
    return remainder;
}

} // extern "C"
