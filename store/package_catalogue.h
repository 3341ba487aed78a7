#pragma once
// The packages screen's catalogue statements on table `block`.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace pondrix {

// A package as the content service lists it; every value is text as received.
struct CatalogueEntry {
  std::string id, name, img, likes, downloads, active;
};

// The `id` of the last active package in ascending id order, "" when there is none:
// the catalogue asks the service for what comes after it.
std::string last_active_package_id(const px::Files& files);

// Ids the service hands out are small counts. One far beyond them would become the id
// every later catalogue request asks after, so that nothing new is listed again.
inline constexpr int64_t kMaxPackageId = 2147483647;

// Inserts a newly listed package, not yet installed (hasdownload 0). An id already
// stored is refused and the stored row is left as it is, as are an id that is not a
// whole number from 1 to kMaxPackageId and a name already stored under another id.
// True when the row went in.
bool insert_catalogue_package(const px::Files& files, const CatalogueEntry& entry);

// Inserts packages in order as insert_catalogue_package does each, in one transaction:
// a catalogue reply's records as they come, a frame's share at a time. Returns how
// many went in.
int insert_catalogue_packages(const px::Files& files, const std::vector<CatalogueEntry>& entries);

// As insert_catalogue_packages, and then decodes the pictures of the packages that went
// in, kept for the listing that numbers them (prepared_pictures.h): the catalogue
// refresh's way, so that the decoding runs while the rest of the catalogue arrives.
int store_catalogue_packages(px::Files& files, const std::vector<CatalogueEntry>& entries);

}  // namespace pondrix
