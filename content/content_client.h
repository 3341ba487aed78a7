#pragma once
// The one client of the content service: every request the app sends it, the
// connectivity probe and the offline alert. Replies are read here and nowhere else;
// screens get typed records. Every outcome arrives later on the main thread, and the
// callbacks hold no reference to the client, so a screen may be gone (and its client
// with it) before its answer comes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_client.h"
#include "platform/native.h"

namespace pondrix {

// Record values are text as the service sent them (numbers as their decimal text); a
// key that a record lacks, or whose value is neither a string nor a number, reads "".
struct PackageRecord {
  std::string id, name, img, like, download, active;
  bool operator==(const PackageRecord&) const = default;
};
// `version` changes whenever the package is published anew (empty from a service that
// keeps no versions).
struct CounterRecord {
  std::string id_name, like, download, count, version;
  bool operator==(const CounterRecord&) const = default;
};
struct OpenQuestionRecord {
  std::string id, question, status;
  bool operator==(const OpenQuestionRecord&) const = default;
};

template <class Record>
struct ServiceReply {
  bool network_failure = false;
  // Empty for "no data" and for any body that is not a JSON array of objects: one
  // element that is not an object makes the whole reply unreadable.
  std::vector<Record> records;
};

// How a catalogue reply read as it arrived ended. The records that came whole before
// were handed on in any case.
struct CatalogueEnd {
  bool network_failure = false;  // the reply did not come, or broke off in the network
};

std::vector<PackageRecord> parse_package_records(std::string_view body);
std::vector<CounterRecord> parse_counter_records(std::string_view body);
std::vector<OpenQuestionRecord> parse_open_question_records(std::string_view body);

struct ArchiveFetch {
  // local_failure: the archive arrived, or was arriving, but could not be stored here.
  enum class Outcome { network_failure, failed_status, local_failure, ok };
  Outcome outcome = Outcome::network_failure;
  std::string file;                                       // full path of the archive, with ok
  px::StorageFailure storage = px::StorageFailure::none;  // with local_failure
};

// An answer of 400 or more is a failed download even though it arrived.
ArchiveFetch::Outcome archive_outcome(long status);

class ContentClient {
 public:
  template <class Record>
  using ReplyFn = std::function<void(const ServiceReply<Record>&)>;
  using FetchFn = std::function<void(const ArchiveFetch&)>;
  // The bytes of an archive received so far, and its length (0 while it is not known).
  using ProgressFn = std::function<void(uint64_t bytes, uint64_t total)>;
  using PackagesFn = std::function<bool(const std::vector<PackageRecord>&)>;

  // `service_url`: the base every path is appended to, ending in "/".
  ContentClient(px::HttpClient& http, px::Native& native, std::string service_url,
                std::string probe_url);

  // Any HTTP answer, whatever its status, means online; only no answer means offline.
  void probe(std::function<void(bool online)> on_done) const;
  void show_offline_alert(std::function<void()> on_dismiss = {}) const;

  // The packages listed after package `last_id` ("" asks for all of them), read as the
  // reply arrives, however long it is: `on_records` gets the records that have come
  // whole since its last call, in array order (a frame's share of the reply), and
  // returns false to read no further. The reading ends where the reply stops being a
  // JSON array of objects, and at RecordStreamLimits' bounds. `on_done` follows once.
  void get_block(const std::string& last_id, PackagesFn on_records,
                 std::function<void(const CatalogueEnd&)> on_done) const;
  void get_count_like_downloads(ReplyFn<CounterRecord> on_reply) const;
  // The request itself counts the like; its body is not read.
  void update_likes(const std::string& block_nm, std::function<void(bool delivered)> on_done) const;
  void get_questions(ReplyFn<OpenQuestionRecord> on_reply) const;

  // Archive downloads into the temporary directory under the archive's own name.
  // `on_progress`, when given, hears every event before the end. A name that is not safe
  // for a path is refused at once, as a failed download, without a request (id 0).
  px::DownloadId fetch_index_archive(std::string_view name, FetchFn on_done,
                                     ProgressFn on_progress = {}) const;
  px::DownloadId fetch_question_archive(std::string_view name, int question, FetchFn on_done,
                                        ProgressFn on_progress = {}) const;
  // Stops a fetch still under way: nothing of it stays, and `on_done` is not called.
  void cancel_fetch(px::DownloadId fetch) const;

 private:
  template <class Record>
  void get_records(const std::string& url, std::vector<Record> (*parse)(std::string_view),
                   ReplyFn<Record> on_reply) const;
  px::DownloadId fetch(const std::optional<std::string>& url_path,
                       const std::optional<std::string>& file, FetchFn on_done,
                       ProgressFn on_progress) const;

  px::HttpClient& http_;
  px::Native& native_;
  std::string service_url_;
  std::string probe_url_;
};

}  // namespace pondrix
