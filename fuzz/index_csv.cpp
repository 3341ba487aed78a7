// Any bytes as a package's index CSV. Besides not failing, the reader must keep the
// file's rules in what it gives back: a field is never empty and never holds a bar, a
// line feed or three zeros in a row (every "000" has become a comma).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/index_csv.h"

namespace {

bool well_formed(const std::string& field) {
  return !field.empty() && field.find('|') == std::string::npos &&
         field.find('\n') == std::string::npos && field.find("000") == std::string::npos;
}

bool well_formed(const pondrix::IndexRecord& r) {
  return well_formed(r.number) && well_formed(r.package) && well_formed(r.picture) &&
         well_formed(r.question) && well_formed(r.type_que) && well_formed(r.active);
}

// Six non-empty fields with a bar between each two take eleven bytes at least.
constexpr size_t kLeastRecordBytes = 11;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto records = pondrix::read_index_csv(text);
  if (records.size() * kLeastRecordBytes > size) std::abort();
  for (const auto& record : records)
    if (!well_formed(record)) std::abort();
  return 0;
}
