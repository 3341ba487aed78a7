// Any body as the reply of a content-service endpoint; the first byte picks which of
// the three record kinds is read. Whatever comes back must read back the same when
// written out again as a plain JSON array of string values: a record is exactly the
// text of its keys, nothing of the body's shape leaks into it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/content_client.h"

namespace {

using namespace pondrix;

template <class Record, size_t N>
using Keys = std::array<std::pair<const char*, std::string Record::*>, N>;

// The keys as they stand on the wire.
constexpr Keys<PackageRecord, 6> kPackageKeys = {{{"id", &PackageRecord::id},
                                                  {"name", &PackageRecord::name},
                                                  {"img", &PackageRecord::img},
                                                  {"like", &PackageRecord::like},
                                                  {"download", &PackageRecord::download},
                                                  {"active", &PackageRecord::active}}};
constexpr Keys<CounterRecord, 5> kCounterKeys = {{{"id_name", &CounterRecord::id_name},
                                                  {"like", &CounterRecord::like},
                                                  {"download", &CounterRecord::download},
                                                  {"count", &CounterRecord::count},
                                                  {"version", &CounterRecord::version}}};
constexpr Keys<OpenQuestionRecord, 3> kOpenQuestionKeys = {
    {{"id", &OpenQuestionRecord::id},
     {"question", &OpenQuestionRecord::question},
     {"status", &OpenQuestionRecord::status}}};

template <class Record, size_t N>
std::string written_out(const std::vector<Record>& records, const Keys<Record, N>& keys) {
  nlohmann::json array = nlohmann::json::array();
  for (const Record& record : records) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, member] : keys) object[key] = record.*member;
    array.push_back(std::move(object));
  }
  return array.dump();
}

template <class Record, size_t N>
void check(std::string_view body, std::vector<Record> (*parse)(std::string_view),
           const Keys<Record, N>& keys) {
  const std::vector<Record> records = parse(body);
  // "[", then each record's object of two bytes at least with a comma after all but
  // the last, then "]".
  if (!records.empty() && records.size() * 3 + 1 > body.size()) std::abort();
  if (parse(written_out(records, keys)) != records) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      check(body, parse_package_records, kPackageKeys);
      break;
    case 1:
      check(body, parse_counter_records, kCounterKeys);
      break;
    default:
      check(body, parse_open_question_records, kOpenQuestionKeys);
      break;
  }
  return 0;
}
