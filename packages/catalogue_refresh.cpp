#include "packages/catalogue_refresh.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "packages/package_updates.h"
#include "store/package_catalogue.h"
#include "store/package_counters.h"

namespace pondrix {
namespace {

// Kept alive by the callbacks of the request in flight and the deliveries of the work
// under way, and no longer. The work's own steps hold only what the store needs.
struct Refresh {
  px::Files& files;
  px::BackgroundWork& work;
  ContentClient client;
  RefreshDisplay display;
  std::vector<ChangedPackage> changed;  // published anew since the device took them
};
using RefreshPtr = std::shared_ptr<Refresh>;

// Counts go to the rows named by each record; a name with no row changes nothing.
std::vector<PackageCount> counts_of(const std::vector<CounterRecord>& records) {
  std::vector<PackageCount> counts;
  counts.reserve(records.size());
  for (const CounterRecord& record : records)
    counts.push_back({record.id_name, record.like, record.download});
  return counts;
}

// The packages of one catalogue reply on their way to the table: the main thread adds
// each piece of the reply as it arrives, and one writer on the worker at a time takes
// all that came since it last looked, so that pieces that pile up while it writes go in
// together, in one transaction.
class ArrivingPackages {
 public:
  // True when no writer is at work: the caller starts one.
  bool add(std::vector<CatalogueEntry> entries) {
    std::lock_guard lock(mutex_);
    for (CatalogueEntry& entry : entries) waiting_.push_back(std::move(entry));
    const bool start = !writing_;
    writing_ = true;
    return start;
  }
  // On the worker: what is waiting; nothing (and the writer is done) when none is.
  std::vector<CatalogueEntry> take() {
    std::lock_guard lock(mutex_);
    std::vector<CatalogueEntry> taken;
    taken.swap(waiting_);
    writing_ = !taken.empty();
    return taken;
  }
  void count(int inserted) { inserted_ += inserted; }
  int inserted() const { return inserted_; }

 private:
  std::mutex mutex_;
  std::vector<CatalogueEntry> waiting_;
  bool writing_ = false;
  std::atomic<int> inserted_{0};
};

void write_arriving(px::Files& files, px::BackgroundWork& work,
                    const std::shared_ptr<ArrivingPackages>& arriving) {
  work.run([&files, arriving] {
    const std::vector<CatalogueEntry> entries = arriving->take();
    if (entries.empty()) return false;
    arriving->count(store_catalogue_packages(files, entries));
    return true;
  });
}

// Newly listed packages go in as not installed; an id already stored is refused. A
// record without an id ends the reply: the ones before it stay. False once it came.
bool store_new_packages(Refresh& refresh, const std::shared_ptr<ArrivingPackages>& arriving,
                        const std::vector<PackageRecord>& records) {
  std::vector<CatalogueEntry> entries;
  entries.reserve(records.size());
  bool ended = false;
  for (const PackageRecord& record : records) {
    if (record.id.empty()) {
      ended = true;
      break;
    }
    entries.push_back(
        {record.id, record.name, record.img, record.like, record.download, record.active});
  }
  if (!entries.empty() && arriving->add(std::move(entries)))
    write_arriving(refresh.files, refresh.work, arriving);
  return !ended;
}

void ask_catalogue_page(const RefreshPtr& refresh, const std::string& after_id, int page);

// What a stored reply left in the table.
struct StoredPage {
  bool added = false;
  std::string last_id;  // of the last active package now
};

// Once every record of the reply is stored (the job runs after every writer of them,
// which were asked for before it): the next page, or the packages published anew, then
// the end.
void after_catalogue_page(const RefreshPtr& refresh,
                          const std::shared_ptr<ArrivingPackages>& arriving,
                          const std::string& after_id, int page, const CatalogueEnd& end) {
  refresh->work.run<StoredPage>(
      [&files = refresh->files, arriving] {
        return StoredPage{arriving->inserted() > 0, last_active_package_id(files)};
      },
      [refresh, after_id, page, end](StoredPage stored) {
        if (stored.added && !end.network_failure && stored.last_id != after_id &&
            page < kMaxCataloguePages) {
          ask_catalogue_page(refresh, stored.last_id, page + 1);
          return;
        }
        take_package_updates(refresh->files, refresh->work, refresh->client,
                             std::move(refresh->changed),
                             [refresh] { refresh->display.finished(); });
      });
}

// A long catalogue comes in pages: after a reply that added a row, the service is asked
// again after the new last listed id, until a reply adds nothing (at once with a service
// that sends everything in one reply). A reply that leaves the last listed id where it
// was would only be asked for again, and the page bound stops a service whose replies
// never end. Each reply's records are stored as they arrive, so a reply that then fails
// keeps what came whole before, and the next refresh asks after it.
void ask_catalogue_page(const RefreshPtr& refresh, const std::string& after_id, int page) {
  auto arriving = std::make_shared<ArrivingPackages>();
  refresh->client.get_block(
      after_id,
      [refresh, arriving](const std::vector<PackageRecord>& records) {
        return store_new_packages(*refresh, arriving, records);
      },
      [refresh, after_id, page, arriving](const CatalogueEnd& end) {
        after_catalogue_page(refresh, arriving, after_id, page, end);
      });
}

void run_catalogue(const RefreshPtr& refresh) {
  refresh->display.catalogue_started();
  refresh->work.run<std::string>(
      [&files = refresh->files] { return last_active_package_id(files); },
      [refresh](std::string last_id) { ask_catalogue_page(refresh, last_id, 1); });
}

// The counts stored, and what the catalogue asks after read in the same job, so that
// the catalogue's first request waits for one round to the worker, not two.
struct StoredCounts {
  std::vector<ChangedPackage> changed;
  std::string last_id;
};

void run_counters(const RefreshPtr& refresh) {
  refresh->client.get_count_like_downloads([refresh](const ServiceReply<CounterRecord>& reply) {
    if (reply.network_failure) {
      refresh->display.sync_given_up();
      run_catalogue(refresh);
      return;
    }
    refresh->work.run<StoredCounts>(
        [&files = refresh->files, records = reply.records] {
          update_package_counts(files, counts_of(records));
          std::vector<ChangedPackage> changed = changed_in_counters(files, records);
          return StoredCounts{std::move(changed), last_active_package_id(files)};
        },
        [refresh](StoredCounts stored) {
          refresh->changed = std::move(stored.changed);
          refresh->display.catalogue_started();
          ask_catalogue_page(refresh, stored.last_id, 1);
        });
  });
}

}  // namespace

void refresh_catalogue(px::Files& files, px::BackgroundWork& work, ContentClient client,
                       RefreshDisplay display) {
  auto refresh =
      std::make_shared<Refresh>(Refresh{files, work, std::move(client), std::move(display), {}});
  refresh->client.probe([refresh](bool online) {
    refresh->display.probe_answered();
    if (online) {
      run_counters(refresh);
      return;
    }
    refresh->display.sync_given_up();
    run_catalogue(refresh);
  });
}

}  // namespace pondrix
