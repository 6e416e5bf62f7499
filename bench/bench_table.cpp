// Prints the results of benchmark runs, given as the JSON files the runs wrote, as tables
// that fit 100 columns: time per operation and the bus counters; the pixels painted, the
// overdraw and the ratios to the method's own row or to the least the operation needs; and,
// for the cases whose instructions were counted, the time the case would take on a 486 with
// an ISA VGA card, priced from its bus counters and its instructions.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

struct Row {
    std::string name;
    std::string error; // empty when the run went through
    double cpu_ns;
    std::map<std::string, double> counters;
};

// Each column: its heading and its text for a row, given all rows by name.
using RowsByName = std::map<std::string, const Row*>;
struct Column {
    const char* heading;
    std::string (*text)(const Row& row, const RowsByName& rows);
};

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string counter(const Row& row, const char* name) {
    const auto found = row.counters.find(name);
    if (found == row.counters.end()) {
        return "-";
    }
    const double value = found->second;
    return format(value == static_cast<double>(static_cast<uint64_t>(value)) ? "%.0f" : "%.1f",
                  value);
}

std::string time_text(double ns) {
    if (ns >= 1e6) {
        return format("%.2f ms", ns / 1e6);
    }
    if (ns >= 1e3) {
        return format("%.1f us", ns / 1e3);
    }
    return format("%.0f ns", ns);
}

// a / b of two counters of the same row or of two rows; "-" where either is missing or b is 0.
std::string ratio(const Row* a, const char* a_name, const Row* b, const char* b_name,
                  const char* pattern = "%.3f") {
    if (a == nullptr || b == nullptr) {
        return "-";
    }
    const auto x = a->counters.find(a_name);
    const auto y = b->counters.find(b_name);
    if (x == a->counters.end() || y == b->counters.end() || y->second == 0) {
        return "-";
    }
    return format(pattern, x->second / y->second);
}

// The row that "case/method" is measured against: "case/ours", unless it is that row.
const Row* ours_for(const Row& row, const RowsByName& rows) {
    const size_t slash = row.name.rfind('/');
    if (slash == std::string::npos || row.name.substr(slash + 1) == "ours") {
        return nullptr;
    }
    const auto found = rows.find(row.name.substr(0, slash) + "/ours");
    return found == rows.end() ? nullptr : found->second;
}

// The tables: each shows the rows that have one of its counters, or every row.
struct Table {
    std::vector<std::string> needs; // empty: every row
    std::vector<Column> columns;
};

int shows(const Table& table, const Row& row) {
    return table.needs.empty() ||
           std::any_of(table.needs.begin(), table.needs.end(),
                       [&](const std::string& name) { return row.counters.contains(name); });
}

const Table TABLES[] = {
    {{},
     {{"time/op", [](const Row& r, const RowsByName&) { return time_text(r.cpu_ns); }},
      {"port out", [](const Row& r, const RowsByName&) { return counter(r, "port_writes"); }},
      {"port in", [](const Row& r, const RowsByName&) { return counter(r, "port_reads"); }},
      {"video rd", [](const Row& r, const RowsByName&) { return counter(r, "video_reads"); }},
      {"video wr", [](const Row& r, const RowsByName&) { return counter(r, "video_writes"); }}}},
    {{"pixels_painted", "minimum_video_writes"},
     {{"painted px", [](const Row& r, const RowsByName&) { return counter(r, "pixels_painted"); }},
      {"overdraw",
       [](const Row& r, const RowsByName&) {
           return ratio(&r, "pixels_painted", &r, "pixels_distinct", "%.2f");
       }},
      {"wr ours/them",
       [](const Row& r, const RowsByName& rows) {
           return ratio(ours_for(r, rows), "video_writes", &r, "video_writes");
       }},
      {"time ours/them",
       [](const Row& r, const RowsByName& rows) {
           const Row* ours = ours_for(r, rows);
           return ours == nullptr ? "-" : format("%.3f", ours->cpu_ns / r.cpu_ns);
       }},
      {"wr/least", [](const Row& r, const RowsByName&) {
           return ratio(&r, "video_writes", &r, "minimum_video_writes");
       }}}}};

/*
 * The period machine, priced per bus operation and per instruction (doc/performance.md says
 * where the figures come from). A video memory access, read or written, and a port input
 * are one trip over the ISA bus to the card; a 16-bit port output is two on an 8-bit card.
 * The 486 runs about two clocks an instruction; the program's own instructions counted on
 * Linux stand in for its instructions on DOS.
 */
struct Card {
    const char* name;
    double memory_us; // a video memory byte read or written, or a port input
    double port_out_us;
};
const Card CARDS[] = {{"fast", 0.5, 0.7}, {"typ.", 1.0, 1.4}, {"slow", 2.0, 2.8}};

struct Processor {
    const char* name;
    double mhz;
};
const Processor PROCESSORS[] = {{"DX2", 66.7}, {"DX", 33.3}};
constexpr double CLOCKS_PER_INSTRUCTION = 2;

double counter_value(const Row& row, const char* name) {
    const auto found = row.counters.find(name);
    return found == row.counters.end() ? 0 : found->second;
}

// The case's time on the period machine, in microseconds.
double period_us(const Row& row, const Processor& processor, const Card& card) {
    const double bus_us = (counter_value(row, "video_reads") + counter_value(row, "video_writes") +
                           counter_value(row, "port_reads")) *
                              card.memory_us +
                          counter_value(row, "port_writes") * card.port_out_us;
    return bus_us + counter_value(row, "instructions") * CLOCKS_PER_INSTRUCTION / processor.mhz;
}

// Milliseconds with one decimal, seconds from one second on: eight characters at most.
std::string period_text(double us) {
    return us >= 1e6 ? format("%.2f s", us / 1e6) : format("%.1f ms", us / 1e3);
}

std::string count_text(double value) {
    return value >= 1e6 ? format("%.2fM", value / 1e6) : format("%.0fk", value / 1e3);
}

double nanoseconds(double value, const std::string& unit) {
    if (unit == "us") {
        return value * 1e3;
    }
    if (unit == "ms") {
        return value * 1e6;
    }
    if (unit == "s") {
        return value * 1e9;
    }
    return value;
}

// A benchmark run a fixed number of times has that in its name, which says nothing here.
std::string case_name(std::string name) {
    const size_t at = name.rfind("/iterations:");
    return at == std::string::npos ? name : name.substr(0, at);
}

// The rows of one file; 0 after a message when it cannot be read.
int read_rows(const char* path, std::vector<Row>* rows) {
    std::ifstream file(path);
    const json results = std::filesystem::is_regular_file(path) ? json::parse(file, nullptr, false)
                                                                : json(json::value_t::discarded);
    if (results.is_discarded() || !results.contains("benchmarks")) {
        std::fprintf(stderr, "bench_table: %s holds no benchmark results\n", path);
        return 0;
    }
    static const std::vector<std::string> fields = {
        "name",           "run_name",         "run_type",
        "repetitions",    "repetition_index", "threads",
        "iterations",     "real_time",        "cpu_time",
        "time_unit",      "family_index",     "per_family_instance_index",
        "error_occurred", "error_message"};
    for (const json& run : results["benchmarks"]) {
        if (run.value("run_type", "iteration") != "iteration") {
            continue;
        }
        Row row = {case_name(run.value("name", "?")),
                   run.value("error_message", ""),
                   nanoseconds(run.value("cpu_time", 0.0), run.value("time_unit", "ns")),
                   {}};
        for (const auto& [key, value] : run.items()) {
            if (value.is_number() && std::find(fields.begin(), fields.end(), key) == fields.end()) {
                row.counters[key] = value.get<double>();
            }
        }
        // A case counted by a second tool adds its counters to the benchmark's row.
        const auto same = std::find_if(rows->begin(), rows->end(),
                                       [&](const Row& other) { return other.name == row.name; });
        if (same == rows->end()) {
            rows->push_back(row);
        } else {
            same->counters.insert(row.counters.begin(), row.counters.end());
            same->cpu_ns = std::max(same->cpu_ns, row.cpu_ns);
        }
    }
    return 1;
}

// The processor's model and how many the system has.
std::string machine() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    std::string model = "unknown processor";
    int count = 0;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("processor", 0) == 0) {
            ++count;
        } else if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) {
            model = line.substr(line.find(':') + 2);
        }
    }
    return model + ", " + std::to_string(count) + " cores";
}

// One table: the names left-aligned in name_width, every other cell right-aligned in its
// column's width; a line of two cells is a name and a note across the columns.
void print_table(size_t name_width, const std::vector<std::string>& headings,
                 const std::vector<std::vector<std::string>>& lines) {
    std::vector<size_t> widths;
    for (const std::string& heading : headings) {
        widths.push_back(heading.size());
    }
    for (const auto& line : lines) {
        for (size_t c = 1; c < line.size() && line.size() == headings.size(); ++c) {
            widths[c] = std::max(widths[c], line[c].size());
        }
    }
    const auto print_line = [&](const std::vector<std::string>& line) {
        std::printf("%-*s", static_cast<int>(name_width), line[0].c_str());
        for (size_t c = 1; c < line.size(); ++c) {
            std::printf("  %*s", line.size() == headings.size() ? static_cast<int>(widths[c]) : 0,
                        line[c].c_str());
        }
        std::printf("\n");
    };
    print_line(headings);
    for (const auto& line : lines) {
        print_line(line);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_table RESULTS.json...\n");
        return 2;
    }
    std::vector<Row> rows;
    for (int i = 1; i < argc; ++i) {
        if (read_rows(argv[i], &rows) == 0) {
            return 1;
        }
    }
    RowsByName by_name;
    size_t name_width = 9;
    for (const Row& row : rows) {
        by_name[row.name] = &row;
        name_width = std::max(name_width, row.name.size());
    }
    for (const Table& table : TABLES) {
        std::vector<std::string> headings = {"benchmark"};
        for (const Column& column : table.columns) {
            headings.push_back(column.heading);
        }
        std::vector<std::vector<std::string>> lines;
        for (const Row& row : rows) {
            if (!row.error.empty()) {
                if (table.needs.empty()) {
                    lines.push_back({row.name, "failed: " + row.error});
                }
                continue;
            }
            if (!shows(table, row)) {
                continue;
            }
            std::vector<std::string> line = {row.name};
            for (const Column& column : table.columns) {
                line.push_back(column.text(row, by_name));
            }
            lines.push_back(line);
        }
        print_table(name_width, headings, lines);
    }
    std::printf("%s. Time is CPU time, and every count, per operation: one call, or one run\n"
                "of a scene case (the start-up, the move, the whole drag). overdraw: pixels "
                "painted / pixels\ndistinct within a frame. ours/them: the scene's own "
                "painting of the case against this\nrow's. wr/least: video writes against one "
                "write of every byte of the area in each plane.\n\n",
                machine().c_str());

    std::vector<std::string> headings = {"benchmark", "own instr"};
    for (const Processor& processor : PROCESSORS) {
        for (const Card& card : CARDS) {
            headings.push_back(std::string(processor.name) + " " + card.name);
        }
    }
    std::vector<std::vector<std::string>> lines;
    for (const Row& row : rows) {
        if (!row.error.empty() || !row.counters.contains("instructions")) {
            continue;
        }
        std::vector<std::string> line = {row.name, count_text(counter_value(row, "instructions"))};
        for (const Processor& processor : PROCESSORS) {
            for (const Card& card : CARDS) {
                line.push_back(period_text(period_us(row, processor, card)));
            }
        }
        lines.push_back(line);
    }
    print_table(name_width, headings, lines);
    std::printf("On a 486 with an ISA VGA card: DX2 a 486DX2-66, DX a 486DX-33, at %.0f clocks "
                "an\ninstruction; a video memory access or port input and a 16-bit port output "
                "take %.1f and\n%.1f us on a fast card, %.1f and %.1f on a typical one, %.1f and "
                "%.1f on a slow one.\nown instr: the program's own instructions, counted by "
                "tools/count_instructions.sh.\n",
                CLOCKS_PER_INSTRUCTION, CARDS[0].memory_us, CARDS[0].port_out_us,
                CARDS[1].memory_us, CARDS[1].port_out_us, CARDS[2].memory_us, CARDS[2].port_out_us);
    return 0;
}
