#pragma once
// The packages screen's catalogue statements on table `block`.

#include <string>

#include "platform/files.h"

namespace pondrix {

// A package as the content service lists it; every value is text as received.
struct CatalogueEntry {
  std::string id, name, img, likes, downloads, active;
};

// The `id` of the last active package in ascending id order, "" when there is none:
// the catalogue asks the service for what comes after it.
std::string last_active_package_id(const px::Files& files);

// Inserts a newly listed package, not yet installed (hasdownload 0). An id already
// stored is refused and the stored row is left as it is, as is an id that is not a
// positive whole number. True when the row went in.
bool insert_catalogue_package(const px::Files& files, const CatalogueEntry& entry);

}  // namespace pondrix
