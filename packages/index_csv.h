#pragma once
// The index CSV of a package: lines of fields separated by "|" (a run of bars is one
// separator), "000" standing for a comma, six fields a record, a short last group
// ignored. Bytes are kept as read; apostrophes and everything else stand as they are.

#include <string>
#include <string_view>
#include <vector>

namespace pondrix {

struct IndexRecord {
  std::string number;    // field 1: the question's position N
  std::string package;   // field 2: the package name
  std::string picture;   // field 3
  std::string question;  // field 4: the caption
  std::string type_que;  // field 5
  std::string active;    // field 6
};

std::vector<IndexRecord> read_index_csv(std::string_view text);

}  // namespace pondrix
