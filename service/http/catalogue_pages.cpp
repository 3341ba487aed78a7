/*
 * Keeps each package's JSON ready made and joins the pieces into bounded pages on request. The
 * public constructor builds the records; with_counts copies them with new tails and hands them to
 * the private one. Both finish by building the first page, which page_after then shares. The other
 * pages are put together per call.
 */
#include "service/http/catalogue_pages.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "service/http/catalogue_replies.h"
#include "service/service_log.h"

namespace pondrix::content {

CataloguePages::CataloguePages(std::vector<PackageRecord> packages, PageBounds bounds)
    : bounds_(bounds) {
  records_.reserve(packages.size());
  for (PackageRecord& package : packages) {
    std::string json = package_record_head(package.img_base64);
    const size_t head_bytes = json.size();
    json += package_record_tail(package);
    // "[" + record + "]" must fit the page bound.
    if (json.size() + 2 > bounds_.max_bytes) {
      log_line("package " + package.name + " is left out of the catalogue: its record of " +
               std::to_string(json.size()) + " bytes is larger than a reply");
      continue;
    }
    package.img_base64.clear();
    package.img_base64.shrink_to_fit();
    bytes_ += json.size();
    records_.push_back({std::move(package), head_bytes, std::move(json)});
  }
  // Must come after the loop, since the page is built from the finished records.
  add_first_page();
}

CataloguePages::CataloguePages(std::vector<Record> records, PageBounds bounds)
    : records_(std::move(records)), bounds_(bounds) {
  for (const Record& record : records_) bytes_ += record.json.size();
  add_first_page();
}

void CataloguePages::add_first_page() {
  first_page_ = std::make_shared<const std::string>(page_from(records_.begin()));
  // The first page repeats text already counted with the records, but it is a separate string in
  // memory and so is added too.
  bytes_ += first_page_->size();
}

namespace {

const CounterRecord* counts_of(const std::map<std::string_view, const CounterRecord*>& by_name,
                               const std::string& name) {
  const auto it = by_name.find(name);
  return it == by_name.end() ? nullptr : it->second;
}

// Keys and pointers refer into counts, which must outlive the map and stay unchanged while it is
// used. Of two records with the same name, emplace keeps the first.
std::map<std::string_view, const CounterRecord*> by_name(const std::vector<CounterRecord>& counts) {
  std::map<std::string_view, const CounterRecord*> named;
  for (const CounterRecord& record : counts) named.emplace(record.name, &record);
  return named;
}

}  // namespace

bool CataloguePages::counts_differ(const std::vector<CounterRecord>& counts) const {
  const auto named = by_name(counts);
  for (const Record& record : records_) {
    const CounterRecord* now = counts_of(named, record.package.name);
    if (now && (now->likes != record.package.likes || now->downloads != record.package.downloads))
      return true;
  }
  return false;
}

// The record's head, the bulk of it, is copied as it stands; only the tail is built.
CataloguePages CataloguePages::with_counts(const std::vector<CounterRecord>& counts) const {
  const auto named = by_name(counts);
  std::vector<Record> records;
  records.reserve(records_.size());
  for (const Record& record : records_) {
    Record updated{record.package, record.head_bytes, {}};
    if (const CounterRecord* now = counts_of(named, record.package.name)) {
      updated.package.likes = now->likes;
      updated.package.downloads = now->downloads;
    }
    // The 16 spare bytes leave room for counts that gain digits, such as 99 becoming 100, usually
    // without another allocation of a text this large.
    updated.json.reserve(record.json.size() + 16);
    updated.json.append(record.json, 0, record.head_bytes);
    updated.json += package_record_tail(updated.package);
    records.push_back(std::move(updated));
  }
  return CataloguePages(std::move(records), bounds_);
}

std::shared_ptr<const std::string> CataloguePages::page_after(
    std::optional<int64_t> after_id) const {
  auto first = records_.begin();
  if (after_id) {
    // The binary search relies on ascending ids. With ids 3, 5 and 9, both 3 and 4 lead to 5, and
    // 9 leads to the end. The id asked after need not be listed any more.
    first =
        std::upper_bound(records_.begin(), records_.end(), *after_id,
                         [](int64_t id, const Record& record) { return id < record.package.id; });
  }
  // An id below the first record's lands here too, as does an empty catalogue, whose first page is
  // kNoData.
  if (first == records_.begin()) return first_page_;
  return std::make_shared<const std::string>(page_from(first));
}

std::string CataloguePages::page_from(Position first) const {
  if (first == records_.end()) return kNoData;
  std::string body = "[";
  size_t taken = 0;
  // Whichever bound is reached first ends the page. With max_bytes 100 and a body of 60, a record
  // of 38 still fits: 60 + 1 + 38 + 1 is exactly 100.
  for (auto it = first; it != records_.end() && taken < bounds_.max_records; ++it, ++taken) {
    // One comma and the closing bracket follow the record.
    if (taken > 0 && body.size() + it->json.size() + 2 > bounds_.max_bytes) break;
    if (taken > 0) body += ',';
    body += it->json;
  }
  return body + "]";
}

}  // namespace pondrix::content
