// The keys of the PC keyboard that have names: the one table the script language, the
// window and the terminal share.
#include "dos/dos.h"
#include "host/vocabulary.h"

#include <cstdio>
#include <cstring>

struct HostKey {
    const char* name;
    uint8_t code;      // the character, or the scan code of an extended key
    uint32_t extended; // non-zero: the key comes as 0 and then its scan code
};

static const HostKey named_keys[] = {
    {"esc", 27, 0},
    {"space", 32, 0},
    {"enter", 13, 0},
    {"tab", 9, 0},
    {"backspace", 8, 0},
    {"up", dos::SCAN_UP, 1},
    {"down", dos::SCAN_DOWN, 1},
    {"left", dos::SCAN_LEFT, 1},
    {"right", dos::SCAN_RIGHT, 1},
    {"home", dos::SCAN_HOME, 1},
    {"end", dos::SCAN_END, 1},
    {"pgup", dos::SCAN_PAGE_UP, 1},
    {"pgdn", dos::SCAN_PAGE_DOWN, 1},
    {"insert", dos::SCAN_INSERT, 1},
    {"delete", dos::SCAN_DELETE, 1},
    {"f1", dos::SCAN_F1, 1},
    {"f2", dos::SCAN_F1 + 1, 1},
    {"f3", dos::SCAN_F1 + 2, 1},
    {"f4", dos::SCAN_F1 + 3, 1},
    {"f5", dos::SCAN_F1 + 4, 1},
    {"f6", dos::SCAN_F1 + 5, 1},
    {"f7", dos::SCAN_F1 + 6, 1},
    {"f8", dos::SCAN_F1 + 7, 1},
    {"f9", dos::SCAN_F1 + 8, 1},
    {"f10", dos::SCAN_F1 + 9, 1},
};

// The characters a key's word may be: printable ones other than a blank.
static int word_character(uint32_t code) {
    return code > ' ' && code < 127;
}

int host_key_step(const char* name, HostStep* step) {
    *step = {};
    step->kind = StepKind::Key;
    for (const HostKey& key : named_keys) {
        if (std::strcmp(name, key.name) == 0) {
            step->code = key.code;
            step->extended = key.extended;
            return 1;
        }
    }
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (word_character(first) && name[1] == '\0') {
        step->code = first;
        return 1;
    }
    return 0;
}

int host_key_word(const HostStep* step, char word[KEY_WORD_BYTES]) {
    for (const HostKey& key : named_keys) {
        if (step->code == key.code && (step->extended != 0) == (key.extended != 0)) {
            std::snprintf(word, KEY_WORD_BYTES, "%s", key.name);
            return 1;
        }
    }
    if (!step->extended && word_character(step->code)) {
        word[0] = static_cast<char>(step->code);
        word[1] = '\0';
        return 1;
    }
    return 0;
}

HostStep host_char_step(uint8_t code) {
    HostStep step = {};
    step.kind = StepKind::Key;
    step.code = code;
    return step;
}
