// The recorder: a session in real time written, step by step as it happens, as the script
// that replays it on the headless host.
#include "host/output/output.h"
#include "host/script_language.h"
#include "host/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

struct Recorder {
    uint32_t recording;
    OutputFile output; // written by whole lines through its descriptor, never buffered
    int fd;
    const char* program;
    const char* path;
    uint32_t regular;    // a regular file, cut back to its last whole line when a write fails
    off_t whole_bytes;   // the length of the lines written in full
    int write_error;     // the errno of the write that failed; 0 while all went through
    uint32_t lost_steps; // steps that no line can hold
    uint64_t replay_us;  // the replay's machine time: where the waits written take it
    // Where the session's program and the replay's count their ticks from: 0 before their
    // first clock read, as the session's waits count them then.
    uint64_t session_origin_us;
    uint64_t replay_origin_us;
};

static Recorder recorder;

// Writes one line and its line end in a single write, so that the file always ends with a
// whole line. After a failed write nothing more is written.
static void write_line(const char* text) {
    if (recorder.write_error) {
        return;
    }
    char line[SCRIPT_LINE_BYTES + 1];
    const size_t length = static_cast<size_t>(std::snprintf(line, sizeof line, "%s\n", text));
    size_t done = 0;
    while (done < length) {
        const ssize_t written = write(recorder.fd, line + done, length - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            recorder.write_error = written < 0 ? errno : EIO;
            if (recorder.regular) {
                const int cut = ftruncate(recorder.fd, recorder.whole_bytes);
                (void)cut;
            }
            return;
        }
        done += static_cast<size_t>(written);
    }
    recorder.whole_bytes += static_cast<off_t>(length);
}

static void write_step(const HostStep* step) {
    char line[SCRIPT_LINE_BYTES];
    if (!script_format_step(step, line)) {
        recorder.lost_steps++;
        write_line("# not recorded: a step that no script line can hold");
        return;
    }
    write_line(line);
    if (step->kind == StepKind::Wait) {
        recorder.replay_us += uint64_t{step->milliseconds} * MICROSECONDS_PER_MILLISECOND;
    }
}

// Writes the waits that take the replay's clock as far from its origin as the session's
// clock is from its own now, or less than a millisecond further, never short of it.
static void catch_up() {
    const uint64_t target_us =
        recorder.replay_origin_us + (pc_time_us() - recorder.session_origin_us);
    while (recorder.replay_us < target_us) {
        uint64_t milliseconds =
            (target_us - recorder.replay_us + MICROSECONDS_PER_MILLISECOND - 1) /
            MICROSECONDS_PER_MILLISECOND;
        if (milliseconds > SCRIPT_MAX_WAIT_MS) {
            milliseconds = SCRIPT_MAX_WAIT_MS;
        }
        HostStep wait = {};
        wait.kind = StepKind::Wait;
        wait.milliseconds = static_cast<uint32_t>(milliseconds);
        write_step(&wait);
    }
}

// A line of text that keeps to the length a script line may have, ending in "..." when
// what was put into it did not fit.
struct Comment {
    char text[SCRIPT_LINE_BYTES];
    size_t length;
    uint32_t cut;
};

constexpr size_t ELLIPSIS_BYTES = 3;

static void put_char(Comment* comment, char c) {
    if (comment->length + ELLIPSIS_BYTES + 1 < sizeof comment->text) {
        comment->text[comment->length++] = c;
    } else {
        comment->cut = 1;
    }
}

static void put_text(Comment* comment, const char* text) {
    for (const char* c = text; *c; c++) {
        put_char(comment, *c);
    }
}

// A word as the shell reads it back: as it is when it holds only characters the shell
// leaves alone, else in single quotes. Control characters, which would end the line, show
// as '?'.
static void put_word(Comment* comment, const char* word) {
    int plain = word[0] != '\0';
    for (const char* c = word; *c; c++) {
        plain &= std::isalnum(static_cast<unsigned char>(*c)) || std::strchr("@%+=:,./_-", *c);
    }
    if (plain) {
        put_text(comment, word);
        return;
    }
    put_char(comment, '\'');
    for (const char* c = word; *c; c++) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '\'') {
            put_text(comment, "'\\''");
        } else {
            put_char(comment, byte < ' ' || byte == 127 ? '?' : *c);
        }
    }
    put_char(comment, '\'');
}

static void write_comment(Comment* comment) {
    if (comment->cut) {
        std::memcpy(comment->text + comment->length, "...", ELLIPSIS_BYTES);
        comment->length += ELLIPSIS_BYTES;
    }
    comment->text[comment->length] = '\0';
    write_line(comment->text);
}

// The first lines: what ran, and how to run it again.
static void write_header(const HostOptions* options, int argc, char** argv) {
    Comment ran = {};
    put_text(&ran, "# ");
    put_text(&ran, options->program);
    put_char(&ran, ' ');
    put_text(&ran, HOST_VERSION);
    put_char(&ran, ':');
    // The program's name stands for argv[0], which names a path on the machine it ran on.
    put_char(&ran, ' ');
    put_word(&ran, options->program);
    for (int i = 1; i < argc; i++) {
        put_char(&ran, ' ');
        put_word(&ran, argv[i]);
    }
    write_comment(&ran);
    Comment replay = {};
    put_text(&replay, "# replay: ");
    put_word(&replay, options->program);
    put_text(&replay, " --script ");
    put_word(&replay, options->record_path);
    if (options->no_mouse) {
        put_text(&replay, " --no-mouse");
    }
    write_comment(&replay);
}

static void close_file() {
    if (std::fclose(recorder.output.file) != 0 && recorder.write_error == 0) {
        recorder.write_error = errno;
    }
    recorder.output.file = nullptr;
    recorder.recording = 0;
}

int host_record_open(const HostOptions* options, int argc, char** argv) {
    recorder = {};
    if (!options->record_path) {
        return 1;
    }
    recorder.program = options->program;
    recorder.path = options->record_path;
    if (!host_output_open(&recorder.output, recorder.program, recorder.path)) {
        return 0;
    }
    recorder.fd = fileno(recorder.output.file);
    recorder.regular = recorder.output.temporary[0] != '\0';
    recorder.recording = 1;
    recorder.replay_us = pc_time_us();
    write_header(options, argc, argv);
    if (recorder.write_error) {
        host_message("%s: cannot write %s: %s", recorder.program, recorder.path,
                     std::strerror(recorder.write_error));
        host_record_discard();
        return 0;
    }
    return 1;
}

void host_record_step(const HostStep* step) {
    if (!recorder.recording) {
        return;
    }
    catch_up();
    if (step->kind == StepKind::Quit) {
        write_line("# quit: the program was asked to end, as it is at the end of a script");
    } else {
        write_step(step);
    }
}

/*
 * Where the replay's program starts counting ticks. The session's program starts at the
 * machine time of this poll; the replay's at its own time after the same poll. A step or
 * an Esc the replay has at the mirror's time. A tick the replay's wait passes at the same
 * tick start, since both count the ticks of their waits from 0 until then. An idle poll the
 * replay lacks, so it gets one: the waits up to now and an empty wait.
 */
void host_record_clock_start(PollKind poll) {
    if (!recorder.recording) {
        return;
    }
    const uint64_t now_us = pc_time_us();
    switch (poll) {
    case PollKind::Tick:
        recorder.replay_origin_us = now_us;
        break;
    case PollKind::Idle: {
        catch_up();
        HostStep empty_wait = {};
        empty_wait.kind = StepKind::Wait;
        write_step(&empty_wait);
        recorder.replay_origin_us = recorder.replay_us;
        break;
    }
    case PollKind::Replayed:
        recorder.replay_origin_us = recorder.replay_us;
        break;
    }
    recorder.session_origin_us = now_us;
}

int host_record_close() {
    if (!recorder.recording) {
        return 1;
    }
    catch_up();
    int ok = host_output_name_now(&recorder.output, recorder.program);
    if (!ok) {
        recorder = {};
        return 0;
    }
    close_file();
    if (recorder.write_error) {
        host_message("%s: cannot write %s: %s; it holds the session up to its last whole line",
                     recorder.program, recorder.path, std::strerror(recorder.write_error));
        ok = 0;
    }
    if (recorder.lost_steps) {
        host_message("%s: %s: %u steps not recorded (a screenshot name with a blank)",
                     recorder.program, recorder.path, static_cast<unsigned>(recorder.lost_steps));
        ok = 0;
    }
    recorder = {};
    return ok;
}

int host_record_name_now() {
    return !recorder.recording || host_output_name_now(&recorder.output, recorder.program);
}

void host_record_discard() {
    if (!recorder.recording) {
        return;
    }
    host_output_discard(&recorder.output);
    recorder = {};
}
