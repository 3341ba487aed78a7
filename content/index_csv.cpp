#include "content/index_csv.h"

#include <algorithm>
#include <array>

namespace pondrix {
namespace {

constexpr size_t kFieldsPerRecord = 6;

// The next "000" from `from`: a scan for zeros, which are rare in captions and names.
size_t find_comma_mark(std::string_view field, size_t from) {
  for (from = field.find('0', from); from != std::string_view::npos;
       from = field.find('0', from + 1)) {
    if (from + 3 > field.size()) return std::string_view::npos;
    if (field[from + 1] == '0' && field[from + 2] == '0') return from;
  }
  return std::string_view::npos;
}

// Every "000" stands for a comma, read left to right: "0000" is ",0". Most fields hold
// none, and those are copied whole.
std::string restore_commas(std::string_view field) {
  size_t hit = find_comma_mark(field, 0);
  if (hit == std::string_view::npos) return std::string(field);
  std::string out;
  out.reserve(field.size());
  size_t from = 0;
  for (; hit != std::string_view::npos; hit = find_comma_mark(field, from)) {
    out.append(field.substr(from, hit - from));
    out += ',';
    from = hit + 3;
  }
  out.append(field.substr(from));
  return out;
}

// A field is a maximal run of characters other than "|", so a run of bars is one
// separator and a line never yields an empty field.
std::vector<std::string> split_fields(std::string_view line) {
  std::vector<std::string> fields;
  fields.reserve(kFieldsPerRecord);
  size_t start = line.find_first_not_of('|');
  while (start != std::string_view::npos) {
    const size_t end = std::min(line.find('|', start), line.size());
    fields.push_back(restore_commas(line.substr(start, end - start)));
    start = line.find_first_not_of('|', end);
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
