#pragma once
// The listed packages as get_block.php sends them, built once per store version and
// shared by every request whatever id it names: the reply for id N is a window of the
// records after N, bounded in count and bytes, so that a long catalogue reaches the app
// in pages that each fit its reply bound. The app asks again after the last id it got.
// New counts are put into a copy without reading the pictures from the store again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/store/content_store.h"

namespace pondrix::content {

struct PageBounds {
  size_t max_records = 100;
  size_t max_bytes = 4u << 20;  // half the app's reply bound: room for its own overhead
};

class CataloguePages {
 public:
  // `packages`: the active ones, by ascending id. A record that could never fit in a
  // page on its own is left out, so that it does not stand in the way of those after it.
  explicit CataloguePages(std::vector<PackageRecord> packages, PageBounds bounds = {});

  // "no data" when no package comes after `after_id` (none: from the first). The first
  // page, which every reader new to the service asks for, is built once and shared.
  std::shared_ptr<const std::string> page_after(std::optional<int64_t> after_id) const;

  // The page from the first record, the one page_after shares between requests.
  const std::shared_ptr<const std::string>& first_page() const { return first_page_; }

  size_t bytes() const { return bytes_; }  // the record text and the first page held
  size_t size() const { return records_.size(); }

  // Whether any listed package's likes or downloads differ from counts (a package that
  // counts does not name keeps what it has).
  bool counts_differ(const std::vector<CounterRecord>& counts) const;
  // The same catalogue with the likes and downloads of counts.
  CataloguePages with_counts(const std::vector<CounterRecord>& counts) const;

 private:
  struct Record {
    PackageRecord package;  // all but the picture, which is in json
    size_t head_bytes = 0;  // json's part up to the fields after the picture
    std::string json;
  };

  CataloguePages(std::vector<Record> records, PageBounds bounds);
  void add_first_page();

  using Position = std::vector<Record>::const_iterator;
  std::string page_from(Position first) const;

  std::vector<Record> records_;
  PageBounds bounds_;
  std::shared_ptr<const std::string> first_page_;
  size_t bytes_ = 0;
};

}  // namespace pondrix::content
