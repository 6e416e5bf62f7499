// Prints the results of benchmark runs, given as the JSON files the runs wrote, as one
// table: time per operation, the bus counters, the pixels painted and the overdraw, and the
// ratios to the method's own row or to the least the operation needs.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

const Column COLUMNS[] = {
    {"time/op", [](const Row& r, const RowsByName&) { return time_text(r.cpu_ns); }},
    {"port out", [](const Row& r, const RowsByName&) { return counter(r, "port_writes"); }},
    {"port in", [](const Row& r, const RowsByName&) { return counter(r, "port_reads"); }},
    {"video rd", [](const Row& r, const RowsByName&) { return counter(r, "video_reads"); }},
    {"video wr", [](const Row& r, const RowsByName&) { return counter(r, "video_writes"); }},
    {"painted px", [](const Row& r, const RowsByName&) { return counter(r, "pixels_painted"); }},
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
     }}};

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
    const json results = std::filesystem::is_regular_file(path)
                             ? json::parse(file, nullptr, false)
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
        rows->push_back(row);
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
    std::vector<std::vector<std::string>> cells;
    std::vector<size_t> widths;
    for (const Column& column : COLUMNS) {
        widths.push_back(std::string(column.heading).size());
    }
    for (const Row& row : rows) {
        std::vector<std::string> line;
        for (size_t c = 0; c < std::size(COLUMNS) && row.error.empty(); ++c) {
            line.push_back(COLUMNS[c].text(row, by_name));
            widths[c] = std::max(widths[c], line.back().size());
        }
        cells.push_back(line);
    }
    std::printf("%-*s", static_cast<int>(name_width), "benchmark");
    for (size_t c = 0; c < std::size(COLUMNS); ++c) {
        std::printf("  %*s", static_cast<int>(widths[c]), COLUMNS[c].heading);
    }
    std::printf("\n");
    for (size_t r = 0; r < rows.size(); ++r) {
        std::printf("%-*s", static_cast<int>(name_width), rows[r].name.c_str());
        if (!rows[r].error.empty()) {
            std::printf("  failed: %s\n", rows[r].error.c_str());
            continue;
        }
        for (size_t c = 0; c < std::size(COLUMNS); ++c) {
            std::printf("  %*s", static_cast<int>(widths[c]), cells[r][c].c_str());
        }
        std::printf("\n");
    }
    std::printf("\n%s. Time is CPU time, and every count, per operation: one call, or one "
                "run of a\nscene case (the start-up, the move, the whole drag). overdraw: pixels "
                "painted / pixels\ndistinct within a frame. ours/them: the scene's own painting "
                "of the case against this\nrow's. wr/least: video writes against one write of "
                "every byte of the area in each plane.\n",
                machine().c_str());
    return 0;
}
