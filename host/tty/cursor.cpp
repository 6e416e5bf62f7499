// The cursor moved by the fewest bytes of the terminal's own moves: to a place, or along a
// row or a column alone, relatively or absolutely, one step or many.
#include "host/tty/tty.h"

#include <curses.h>

#include <cstring>

// The bytes of a capability are counted once for each parameter up to this; beyond it, as
// the terminal would be sent them.
constexpr int COUNTED_PARAMETERS = 1024;

// A capability and the bytes it takes: with no parameter, or with each parameter from 0.
struct MoveCapability {
    const char* string;
    int parameters; // 0 or 1
    size_t bytes[COUNTED_PARAMETERS];
};

// A move along one axis: back or forward one step or many, to a place, and to the start.
struct AxisMoves {
    MoveCapability back_one;
    MoveCapability back;
    MoveCapability forward_one;
    MoveCapability forward;
    MoveCapability to;
    MoveCapability to_start;
};

struct CursorMoves {
    AxisMoves rows;
    AxisMoves columns;
    // The move to a place, counted as its row's bytes and its column's over those of (0, 0).
    const char* address;
    size_t address_row_bytes[COUNTED_PARAMETERS];
    size_t address_column_bytes[COUNTED_PARAMETERS];
};

static CursorMoves moves;

static void count_capability(MoveCapability* capability, const char* name, int parameters) {
    capability->string = tty_capability(name);
    capability->parameters = parameters;
    for (int n = 0; capability->string && n < (parameters ? COUNTED_PARAMETERS : 1); n++) {
        capability->bytes[n] =
            std::strlen(parameters ? tiparm(capability->string, n) : capability->string);
    }
}

void tty_cursor_init() {
    count_capability(&moves.rows.back_one, "cuu1", 0);
    count_capability(&moves.rows.back, "cuu", 1);
    // The move down one row is a newline, which the line discipline may turn into two moves.
    moves.rows.forward_one = {};
    count_capability(&moves.rows.forward, "cud", 1);
    count_capability(&moves.rows.to, "vpa", 1);
    moves.rows.to_start = {};
    count_capability(&moves.columns.back_one, "cub1", 0);
    count_capability(&moves.columns.back, "cub", 1);
    count_capability(&moves.columns.forward_one, "cuf1", 0);
    count_capability(&moves.columns.forward, "cuf", 1);
    count_capability(&moves.columns.to, "hpa", 1);
    count_capability(&moves.columns.to_start, "cr", 0);
    moves.address = tty_capability("cup");
    for (int n = 0; moves.address && n < COUNTED_PARAMETERS; n++) {
        moves.address_row_bytes[n] = std::strlen(tiparm(moves.address, n, 0));
        moves.address_column_bytes[n] = std::strlen(tiparm(moves.address, 0, n));
    }
}

// A way chosen: a capability and its parameter, and the bytes it takes; none has no string.
struct Move {
    const MoveCapability* capability;
    int parameter;
    size_t bytes;
};

static size_t capability_bytes(const MoveCapability& capability, int parameter) {
    if (!capability.string) {
        return SIZE_MAX;
    }
    if (!capability.parameters) {
        return capability.bytes[0];
    }
    return parameter < COUNTED_PARAMETERS ? capability.bytes[parameter]
                                          : std::strlen(tiparm(capability.string, parameter));
}

static void consider(Move* best, const MoveCapability& capability, int parameter) {
    const size_t bytes = capability_bytes(capability, parameter);
    if (bytes < best->bytes) {
        *best = {&capability, parameter, bytes};
    }
}

// The cheapest way along an axis from one place to another; no bytes when they are one.
static Move axis_move(const AxisMoves& axis, int from, int to) {
    Move best = {nullptr, 0, from == to ? 0 : SIZE_MAX};
    if (from == to) {
        return best;
    }
    if (to == from - 1) {
        consider(&best, axis.back_one, 0);
    }
    if (to < from) {
        consider(&best, axis.back, from - to);
    }
    if (to == from + 1) {
        consider(&best, axis.forward_one, 0);
    }
    if (to > from) {
        consider(&best, axis.forward, to - from);
    }
    if (to == 0) {
        consider(&best, axis.to_start, 0);
    }
    consider(&best, axis.to, to);
    return best;
}

static size_t address_bytes(int row, int column) {
    if (row >= COUNTED_PARAMETERS || column >= COUNTED_PARAMETERS) {
        return std::strlen(tiparm(moves.address, row, column));
    }
    return moves.address_row_bytes[row] + moves.address_column_bytes[column] -
           moves.address_row_bytes[0];
}

// The moves along the row and the column, or none where the move to the place is cheaper.
static int moves_apart(int from_row, int from_column, int row, int column, Move* along_rows,
                       Move* along_columns) {
    if (from_row < 0 || from_column < 0) {
        return 0;
    }
    *along_rows = axis_move(moves.rows, from_row, row);
    *along_columns = axis_move(moves.columns, from_column, column);
    if (along_rows->bytes == SIZE_MAX || along_columns->bytes == SIZE_MAX) {
        return 0;
    }
    return along_rows->bytes + along_columns->bytes < address_bytes(row, column);
}

size_t tty_cursor_move_bytes(int from_row, int from_column, int row, int column) {
    Move along_rows;
    Move along_columns;
    if (moves_apart(from_row, from_column, row, column, &along_rows, &along_columns)) {
        return along_rows.bytes + along_columns.bytes;
    }
    return address_bytes(row, column);
}

static void put_move(const Move& move) {
    if (move.capability) {
        tty_put_capability(move.capability->parameters
                               ? tiparm(move.capability->string, move.parameter)
                               : move.capability->string);
    }
}

void tty_cursor_move(int from_row, int from_column, int row, int column) {
    Move along_rows;
    Move along_columns;
    if (moves_apart(from_row, from_column, row, column, &along_rows, &along_columns)) {
        put_move(along_rows);
        put_move(along_columns);
    } else {
        tty_put_capability(tiparm(moves.address, row, column));
    }
}
