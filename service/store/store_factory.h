#pragma once
// The one place a content store is made: serve and every authoring command open the
// store named by --store here, so each of them works on either backend.

#include <memory>

#include "service/store/content_store.h"
#include "service/store/store_location.h"
#include "service/store/store_options.h"

namespace pondrix::content {

// Opens (and if need be creates or upgrades) the store; throws StoreError or StoreBusy.
std::unique_ptr<ContentStore> open_store(const StoreLocation& location,
                                         const StoreOptions& options = {});

// Whether the store exists already, for the commands that only read or change one:
// for a server database that is for the connection to tell, so it is taken as there.
bool store_exists(const StoreLocation& location);

}  // namespace pondrix::content
