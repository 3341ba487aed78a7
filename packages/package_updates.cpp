#include "packages/package_updates.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace pondrix {
namespace {

struct Updates {
  px::Files& files;
  ContentClient client;
  std::vector<ChangedPackage> changed;
  std::function<void()> done;
};

// The package's picture in a catalogue page asked for after the id before its own; a
// package the service no longer lists there (hidden) keeps the picture it has.
std::optional<std::string> picture_of(const ChangedPackage& package,
                                      const std::vector<PackageRecord>& records) {
  const std::string id = std::to_string(package.id);
  for (const PackageRecord& record : records) {
    if (record.id == id && record.name == package.name) return record.img;
  }
  return std::nullopt;
}

void take_next(const std::shared_ptr<Updates>& updates, size_t next) {
  if (next == updates->changed.size()) {
    updates->done();
    return;
  }
  const ChangedPackage& package = updates->changed[next];
  updates->client.get_block(
      std::to_string(package.id - 1), [updates, next](const ServiceReply<PackageRecord>& reply) {
        const ChangedPackage& asked = updates->changed[next];
        if (!reply.network_failure)
          take_new_version(updates->files, asked, picture_of(asked, reply.records));
        take_next(updates, next + 1);
      });
}

}  // namespace

std::vector<ChangedPackage> changed_in_counters(const px::Files& files,
                                                const std::vector<CounterRecord>& counters) {
  std::vector<ListedVersion> listed;
  for (const CounterRecord& record : counters) listed.push_back({record.id_name, record.version});
  return changed_packages(files, listed);
}

void take_package_updates(px::Files& files, const ContentClient& client,
                          std::vector<ChangedPackage> changed, std::function<void()> done) {
  take_next(std::make_shared<Updates>(Updates{files, client, std::move(changed), std::move(done)}),
            0);
}

}  // namespace pondrix
