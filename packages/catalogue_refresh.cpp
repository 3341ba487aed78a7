#include "packages/catalogue_refresh.h"

#include <memory>
#include <utility>
#include <vector>

#include "packages/package_updates.h"
#include "store/package_catalogue.h"
#include "store/package_counters.h"

namespace pondrix {
namespace {

// Kept alive by the callbacks of the request in flight, and no longer.
struct Refresh {
  px::Files& files;
  ContentClient client;
  RefreshDisplay display;
  std::vector<ChangedPackage> changed;  // published anew since the device took them
};
using RefreshPtr = std::shared_ptr<Refresh>;

// Counts go to the rows named by each record; a name with no row changes nothing.
void store_counters(const px::Files& files, const std::vector<CounterRecord>& records) {
  for (const CounterRecord& record : records)
    update_package_counts(files, record.id_name, record.like, record.download);
}

// The packages of one piece of a reply, as they came. Newly listed packages go in as not
// installed; an id already stored is refused. A record without an id ends the reply:
// the ones before it stay.
struct StoredPiece {
  int inserted = 0;
  bool ended = false;  // a record without an id came
};

StoredPiece store_new_packages(const px::Files& files, const std::vector<PackageRecord>& records) {
  std::vector<CatalogueEntry> entries;
  StoredPiece piece;
  for (const PackageRecord& record : records) {
    if (record.id.empty()) {
      piece.ended = true;
      break;
    }
    entries.push_back(
        {record.id, record.name, record.img, record.like, record.download, record.active});
  }
  piece.inserted = insert_catalogue_packages(files, entries);
  return piece;
}

// A long catalogue comes in pages: after a reply that added a row, the service is asked
// again after the new last listed id, until a reply adds nothing (at once with a service
// that sends everything in one reply). A reply that leaves the last listed id where it
// was would only be asked for again, and the page bound stops a service whose replies
// never end. Each reply's records are stored as they arrive, so a reply that then fails
// keeps what came whole before, and the next refresh asks after it.
void ask_catalogue_page(const RefreshPtr& refresh, const std::string& after_id, int page) {
  auto added = std::make_shared<bool>(false);
  refresh->client.get_block(
      after_id,
      [refresh, added](const std::vector<PackageRecord>& records) {
        const StoredPiece piece = store_new_packages(refresh->files, records);
        *added = *added || piece.inserted > 0;
        return !piece.ended;
      },
      [refresh, after_id, page, added](const CatalogueEnd& end) {
        const std::string next = last_active_package_id(refresh->files);
        if (*added && !end.network_failure && next != after_id && page < kMaxCataloguePages) {
          ask_catalogue_page(refresh, next, page + 1);
          return;
        }
        take_package_updates(refresh->files, refresh->client, std::move(refresh->changed),
                             [refresh] { refresh->display.finished(); });
      });
}

void run_catalogue(const RefreshPtr& refresh) {
  refresh->display.catalogue_started();
  ask_catalogue_page(refresh, last_active_package_id(refresh->files), 1);
}

void run_counters(const RefreshPtr& refresh) {
  refresh->client.get_count_like_downloads([refresh](const ServiceReply<CounterRecord>& reply) {
    if (reply.network_failure) {
      refresh->display.sync_given_up();
    } else {
      store_counters(refresh->files, reply.records);
      refresh->changed = changed_in_counters(refresh->files, reply.records);
    }
    run_catalogue(refresh);
  });
}

}  // namespace

void refresh_catalogue(px::Files& files, ContentClient client, RefreshDisplay display) {
  auto refresh =
      std::make_shared<Refresh>(Refresh{files, std::move(client), std::move(display), {}});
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
