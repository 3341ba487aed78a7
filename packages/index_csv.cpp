#include "packages/index_csv.h"

#include <array>

namespace pondrix {
namespace {

constexpr size_t kFieldsPerRecord = 6;

// Every "000" stands for a comma, read left to right: "0000" is ",0".
std::string restore_commas(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size();) {
    if (field.substr(i, 3) == "000") {
      out += ',';
      i += 3;
    } else {
      out += field[i++];
    }
  }
  return out;
}

// A field is a maximal run of characters other than "|", so a run of bars is one
// separator and a line never yields an empty field.
std::vector<std::string> split_fields(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == '|') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != '|') ++i;
    if (i > start) fields.push_back(restore_commas(line.substr(start, i - start)));
  }
  return fields;
}

IndexRecord make_record(std::array<std::string, kFieldsPerRecord> f) {
  return {std::move(f[0]), std::move(f[1]), std::move(f[2]),
          std::move(f[3]), std::move(f[4]), std::move(f[5])};
}

void read_line(std::string_view line, std::vector<IndexRecord>& records) {
  std::vector<std::string> fields = split_fields(line);
  // A last group of fewer than six fields is not a record.
  for (size_t at = 0; at + kFieldsPerRecord <= fields.size(); at += kFieldsPerRecord) {
    std::array<std::string, kFieldsPerRecord> group;
    for (size_t k = 0; k < kFieldsPerRecord; ++k) group[k] = std::move(fields[at + k]);
    records.push_back(make_record(std::move(group)));
  }
}

}  // namespace

std::vector<IndexRecord> read_index_csv(std::string_view text) {
  std::vector<IndexRecord> records;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Files written on Windows end their lines in CR LF; the CR belongs to the line end.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    read_line(line, records);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return records;
}

}  // namespace pondrix
