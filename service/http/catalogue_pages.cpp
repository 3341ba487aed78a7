#include "service/http/catalogue_pages.h"

#include <algorithm>
#include <utility>

#include "service/http/catalogue_replies.h"
#include "service/service_log.h"

namespace pondrix::content {

CataloguePages::CataloguePages(std::vector<PackageRecord> packages, PageBounds bounds)
    : bounds_(bounds) {
  records_.reserve(packages.size());
  for (PackageRecord& package : packages) {
    const int64_t id = package.id;
    const std::string name = package.name;
    std::string json = package_record_json(std::move(package));
    // "[" + record + "]" must fit the page bound.
    if (json.size() + 2 > bounds_.max_bytes) {
      log_line("package " + name + " is left out of the catalogue: its record of " +
               std::to_string(json.size()) + " bytes is larger than a reply");
      continue;
    }
    bytes_ += json.size();
    records_.push_back({id, std::move(json)});
  }
  first_page_ = std::make_shared<const std::string>(page_from(records_.begin()));
  bytes_ += first_page_->size();
}

std::shared_ptr<const std::string> CataloguePages::page_after(
    std::optional<int64_t> after_id) const {
  auto first = records_.begin();
  if (after_id) {
    first = std::upper_bound(records_.begin(), records_.end(), *after_id,
                             [](int64_t id, const Record& record) { return id < record.id; });
  }
  if (first == records_.begin()) return first_page_;
  return std::make_shared<const std::string>(page_from(first));
}

std::string CataloguePages::page_from(Position first) const {
  if (first == records_.end()) return kNoData;
  std::string body = "[";
  size_t taken = 0;
  for (auto it = first; it != records_.end() && taken < bounds_.max_records; ++it, ++taken) {
    // One comma and the closing bracket follow the record.
    if (taken > 0 && body.size() + it->json.size() + 2 > bounds_.max_bytes) break;
    if (taken > 0) body += ',';
    body += it->json;
  }
  return body + "]";
}

}  // namespace pondrix::content
