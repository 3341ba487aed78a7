#pragma once
// The index CSV of a package: lines of fields separated by "|" (a run of bars is one
// separator), "000" standing for a comma, six fields a record, a short last group
// ignored. Bytes are kept as read; apostrophes and everything else stand as they are.

#include <string>
#include <string_view>
#include <vector>

#include "store/index_record.h"

namespace pondrix {

std::vector<IndexRecord> read_index_csv(std::string_view text);

}  // namespace pondrix
