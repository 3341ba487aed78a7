#pragma once
// The import of an installed package's index CSV into `index_que` and `pdx_pkg_index`.

#include <string>
#include <vector>

#include "platform/files.h"
#include "store/index_record.h"

namespace pondrix {

// Adds one row to each table per record of `package`, in order, in one transaction:
// either the whole index is stored or none of it. `package` is the name of the package
// being installed; it names the question rows `<package>_pdx<field 1>`, and a record
// whose field 2 names another package is passed over. True when committed.
bool import_index_records(const px::Files& files, const std::string& package,
                          const std::vector<IndexRecord>& records);

// The same, and the package's install mark set in the same transaction: a package is
// never marked installed without its questions, nor its questions stored unmarked.
bool import_installed_index(const px::Files& files, const std::string& package,
                            const std::vector<IndexRecord>& records);

}  // namespace pondrix
