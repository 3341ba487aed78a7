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
// never marked installed without its questions, nor its questions stored unmarked. The
// questions of a version installed before (an update of the package) give way to the
// new ones in that transaction, so the chapter index lists one version only; when
// given, `earlier_questions` receives how many there were: their unpacked folders,
// numbered from 1, belong to that version.
bool import_installed_index(const px::Files& files, const std::string& package,
                            const std::vector<IndexRecord>& records,
                            int* earlier_questions = nullptr);

}  // namespace pondrix
