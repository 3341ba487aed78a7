/*
 * Sends the content service its GET requests and turns the answers into typed records or archive
 * outcomes. Short lists arrive as a whole body and go through get_records to a parse_ function,
 * which gives all records or none. The catalogue is streamed instead: a CatalogueReading takes
 * each piece and passes on the records it completed. Archives go through fetch, which folds the
 * download's events into one ArchiveFetch. The lambdas given to the platform capture the caller's
 * callbacks by value and never `this`, so an answer may come after the client is gone.
 */
#include "content/content_client.h"

#include <array>
#include <cmath>
#include <utility>

#include "content/package_layout.h"
#include "content/record_stream.h"
#include "content/url_encoding.h"

namespace pondrix {
namespace {

// Whole numbers print without a fraction whichever way the JSON wrote them ("12", not
// "12.0"), because counts and ids are stored and shown as decimal text.
std::string number_text(const nlohmann::json& value) {
  // The unsigned test has to come first, because is_number_integer is true for unsigned values
  // too: 18446744073709551615 read as int64_t would come out as "-1".
  if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  const double d = value.get<double>();
  // Below 9.0e15, just under 2^53, a double holds whole numbers exactly and the cast cannot
  // overflow. So 12.0 gives "12" and 1e3 gives "1000", while 12.5 goes on to dump and keeps its
  // fraction.
  if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15) {
    return std::to_string(static_cast<int64_t>(d));
  }
  return value.dump();
}

std::string value_text(const nlohmann::json& record, const char* key) {
  // find, because operator[] on a const json object requires the key to be present.
  const auto it = record.find(key);
  if (it == record.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return number_text(*it);
  return "";
}

// Pairs of a JSON key and the string member it fills, so that one record_of serves every record
// type; a new field needs only its pair and the new N.
template <class Record, size_t N>
using KeyMap = std::array<std::pair<const char*, std::string Record::*>, N>;

template <class Record, size_t N>
Record record_of(const nlohmann::json& item, const KeyMap<Record, N>& keys) {
  Record record;
  for (const auto& [key, member] : keys) record.*member = value_text(item, key);
  return record;
}

// A whole body: its records only if it is a JSON array of objects from end to end.
template <class Record, size_t N>
std::vector<Record> parse_records(std::string_view body, const KeyMap<Record, N>& keys) {
  std::vector<Record> records;
  RecordStream stream([&](const nlohmann::json& item) {
    records.push_back(record_of(item, keys));
    return true;
  });
  stream.feed(body);
  // finish also reports what feed ran into, so feed's result is not needed. Records already
  // collected are dropped unless the array closed properly: `[{"id":1},5]` gives an empty vector,
  // not one record.
  if (stream.finish() != RecordStreamEnd::complete) return {};
  return records;
}

// Shared by the whole-body parser and the streamed reading, so that both fill a PackageRecord from
// the same keys.
constexpr KeyMap<PackageRecord, 6> kPackageKeys = {{{"id", &PackageRecord::id},
                                                    {"name", &PackageRecord::name},
                                                    {"img", &PackageRecord::img},
                                                    {"like", &PackageRecord::like},
                                                    {"download", &PackageRecord::download},
                                                    {"active", &PackageRecord::active}}};

// A catalogue reply as it arrives: the records of each piece go on together, and the
// reading stops when they are not wanted or the reply is no longer an array of them.
struct CatalogueReading {
  explicit CatalogueReading(ContentClient::PackagesFn receiver)
      : on_records(std::move(receiver)), stream([this](const nlohmann::json& item) {
          // Only collects, and keeps the stream going; whether more is wanted is asked once a
          // piece, in read.
          batch.push_back(record_of(item, kPackageKeys));
          return true;
        }) {}
  // The stream's callback holds `this`, so a copied reading would add its records to the batch of
  // the original.
  CatalogueReading(const CatalogueReading&) = delete;
  CatalogueReading& operator=(const CatalogueReading&) = delete;

  px::BodyRead read(std::string_view bytes) {
    const bool more = stream.feed(bytes);
    const bool any = !batch.empty();
    // Asked before `more` is looked at, so records that came whole ahead of a broken element in
    // the same piece are still handed on. A piece that completes no record does not call the
    // receiver.
    const bool wanted = !any || on_records(batch);
    // The receiver sees the batch only during its call and must copy what it wants to keep.
    batch.clear();
    if (!more || !wanted) {
      ended_here = true;
      return px::BodyRead::enough;
    }
    // A piece that ends inside a long record completes nothing and counts as partial; one
    // completed record is enough for progress.
    return any ? px::BodyRead::progress : px::BodyRead::partial;
  }

  ContentClient::PackagesFn on_records;
  std::vector<PackageRecord> batch;
  RecordStream stream;
  bool ended_here = false;  // the reading ended before the reply did: no network failure
};

}  // namespace

std::vector<PackageRecord> parse_package_records(std::string_view body) {
  return parse_records(body, kPackageKeys);
}

std::vector<CounterRecord> parse_counter_records(std::string_view body) {
  static constexpr KeyMap<CounterRecord, 5> keys = {{{"id_name", &CounterRecord::id_name},
                                                     {"like", &CounterRecord::like},
                                                     {"download", &CounterRecord::download},
                                                     {"count", &CounterRecord::count},
                                                     {"version", &CounterRecord::version}}};
  return parse_records(body, keys);
}

std::vector<OpenQuestionRecord> parse_open_question_records(std::string_view body) {
  static constexpr KeyMap<OpenQuestionRecord, 3> keys = {
      {{"id", &OpenQuestionRecord::id},
       {"question", &OpenQuestionRecord::question},
       {"status", &OpenQuestionRecord::status}}};
  return parse_records(body, keys);
}

ArchiveFetch::Outcome archive_outcome(long status) {
  // Integer division keeps only the hundreds: 399 gives 3 and is ok, 400 gives 4 and is a failure.
  return status / 100 > 3 ? ArchiveFetch::Outcome::failed_status : ArchiveFetch::Outcome::ok;
}

// `http` and `native` are kept as references, so both must outlive the client.
ContentClient::ContentClient(px::HttpClient& http, px::Native& native, std::string service_url,
                             std::string probe_url)
    : http_(http),
      native_(native),
      service_url_(std::move(service_url)),
      probe_url_(std::move(probe_url)) {}

void ContentClient::probe(std::function<void(bool online)> on_done) const {
  http_.get(probe_url_, [on_done = std::move(on_done)](const px::HttpReply& reply) {
    on_done(!reply.is_error);
  });
}

void ContentClient::show_offline_alert(std::function<void()> on_dismiss) const {
  native_.show_alert({"Pondrix", "No internet connection found", {"OK"}},
                     [on_dismiss = std::move(on_dismiss)](int) {
                       // The default argument is an empty function, and calling that would throw.
                       if (on_dismiss) on_dismiss();
                     });
}

// `records` is empty both after a network failure and for a body without usable records;
// `network_failure` tells the two apart. The reply is a local of the callback, so `on_reply` must
// copy what it keeps.
template <class Record>
void ContentClient::get_records(const std::string& url,
                                std::vector<Record> (*parse)(std::string_view),
                                ReplyFn<Record> on_reply) const {
  // The status is not looked at: the body alone says whether there are records.
  http_.get(url, [parse, on_reply = std::move(on_reply)](const px::HttpReply& reply) {
    ServiceReply<Record> result;
    result.network_failure = reply.is_error;
    if (!reply.is_error) result.records = parse(reply.body);
    on_reply(result);
  });
}

void ContentClient::get_block(const std::string& last_id, PackagesFn on_records,
                              std::function<void(const CatalogueEnd&)> on_done) const {
  // The status is not looked at: the body alone says whether there are records.
  auto reading = std::make_shared<CatalogueReading>(std::move(on_records));
  // Both callbacks share the one reading: the first feeds it, the last asks it how it ended.
  // Shared ownership keeps it alive between them, and std::function needs captures that can be
  // copied, which a CatalogueReading itself cannot.
  http_.get_streamed(
      service_url_ + "get_block.php?id=" + percent_encode(last_id),
      [reading](std::string_view bytes) { return reading->read(bytes); },
      [reading, on_done = std::move(on_done)](const px::HttpReply& reply) {
        // A reading that stopped of its own accord sets `ended_here`, so an error reported after
        // that is not passed on as a network failure.
        on_done({reply.is_error && !reading->ended_here});
      });
}

void ContentClient::get_count_like_downloads(ReplyFn<CounterRecord> on_reply) const {
  get_records(service_url_ + "get_count_like_downloads.php", &parse_counter_records,
              std::move(on_reply));
}

void ContentClient::update_likes(const std::string& block_nm,
                                 std::function<void(bool delivered)> on_done) const {
  // `delivered` rests on is_error alone: the status is not consulted, so an error page from the
  // service still counts as delivered.
  http_.get(
      service_url_ + "update_likes.php?block_nm=" + percent_encode(block_nm),
      [on_done = std::move(on_done)](const px::HttpReply& reply) { on_done(!reply.is_error); });
}

void ContentClient::get_questions(ReplyFn<OpenQuestionRecord> on_reply) const {
  get_records(service_url_ + "get_questions.php?count=0", &parse_open_question_records,
              std::move(on_reply));
}

px::DownloadId ContentClient::fetch_index_archive(std::string_view name, FetchFn on_done,
                                                  ProgressFn on_progress) const {
  return fetch(layout::index_archive_url_path(name), layout::index_archive(name),
               std::move(on_done), std::move(on_progress));
}

px::DownloadId ContentClient::fetch_question_archive(std::string_view name, int question,
                                                     FetchFn on_done,
                                                     ProgressFn on_progress) const {
  return fetch(layout::question_archive_url_path(name, question),
               layout::question_archive(name, question), std::move(on_done),
               std::move(on_progress));
}

void ContentClient::cancel_fetch(px::DownloadId fetch) const {
  http_.cancel(fetch);
}

px::DownloadId ContentClient::fetch(const std::optional<std::string>& url_path,
                                    const std::optional<std::string>& file, FetchFn on_done,
                                    ProgressFn on_progress) const {
  if (!url_path || !file) {
    // Runs before fetch returns, so the caller hears of the refusal before it has the id; callers
    // must not rely on having stored the id first.
    on_done({ArchiveFetch::Outcome::failed_status, ""});
    return 0;
  }
  return http_.download(
      service_url_ + *url_path, *file,
      [on_done = std::move(on_done),
       on_progress = std::move(on_progress)](const px::DownloadEvent& event) {
        // The order of the tests matters. is_error is set for storage and network failures alike,
        // so the storage one is picked out first; the phase is read only once errors are ruled
        // out, and what remains is progress.
        if (event.is_error && event.storage != px::StorageFailure::none) {
          on_done({ArchiveFetch::Outcome::local_failure, "", event.storage});
        } else if (event.is_error) {
          on_done({ArchiveFetch::Outcome::network_failure, ""});
        } else if (event.phase == px::DownloadPhase::ended) {
          const auto outcome = archive_outcome(event.status);
          // The path is passed on only with ok: a 404 that arrived in full gives failed_status and
          // an empty `file`.
          on_done({outcome, outcome == ArchiveFetch::Outcome::ok ? event.file : ""});
        } else if (on_progress) {
          on_progress(event.bytes, event.total);
        }
      });
}

}  // namespace pondrix
