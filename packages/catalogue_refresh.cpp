#include "packages/catalogue_refresh.h"

#include <memory>
#include <utility>
#include <vector>

#include "store/package_catalogue.h"
#include "store/package_counters.h"

namespace pondrix {
namespace {

// Kept alive by the callbacks of the request in flight, and no longer.
struct Refresh {
  px::Files& files;
  ContentClient client;
  RefreshDisplay display;
};
using RefreshPtr = std::shared_ptr<Refresh>;

// Counts go to the rows named by each record; a name with no row changes nothing.
void store_counters(const px::Files& files, const std::vector<CounterRecord>& records) {
  for (const CounterRecord& record : records)
    update_package_counts(files, record.id_name, record.like, record.download);
}

// Newly listed packages go in as not installed; an id already stored is refused. A
// record without an id ends the reply: the ones before it stay.
void store_new_packages(const px::Files& files, const std::vector<PackageRecord>& records) {
  for (const PackageRecord& record : records) {
    if (record.id.empty()) return;
    insert_catalogue_package(
        files, {record.id, record.name, record.img, record.like, record.download, record.active});
  }
}

void run_catalogue(const RefreshPtr& refresh) {
  refresh->display.catalogue_started();
  refresh->client.get_block(last_active_package_id(refresh->files),
                            [refresh](const ServiceReply<PackageRecord>& reply) {
                              // A failed request has no records: the table stays as stored.
                              store_new_packages(refresh->files, reply.records);
                              refresh->display.finished();
                            });
}

void run_counters(const RefreshPtr& refresh) {
  refresh->client.get_count_like_downloads([refresh](const ServiceReply<CounterRecord>& reply) {
    if (reply.network_failure)
      refresh->display.sync_given_up();
    else
      store_counters(refresh->files, reply.records);
    run_catalogue(refresh);
  });
}

}  // namespace

void refresh_catalogue(px::Files& files, ContentClient client, RefreshDisplay display) {
  auto refresh = std::make_shared<Refresh>(Refresh{files, std::move(client), std::move(display)});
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
