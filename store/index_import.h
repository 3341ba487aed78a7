#pragma once
// The import of an installed package's index CSV into `index_que` and `pdx_pkg_index`.

#include <string>
#include <vector>

#include "packages/index_csv.h"
#include "platform/files.h"

namespace pondrix {

// Adds one row to each table per record, in order, in one transaction: either the
// whole index is stored or none of it. `package` is the name of the package being
// installed; it names the question rows `<package>_pdx<field 1>`. True when committed.
bool import_index_records(const px::Files& files, const std::string& package,
                          const std::vector<IndexRecord>& records);

}  // namespace pondrix
