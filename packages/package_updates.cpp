#include "packages/package_updates.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace pondrix {
namespace {

struct Updates {
  px::Files& files;
  px::BackgroundWork& work;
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

// The page is read until the package's record has come; a reply that breaks off before
// it leaves the package to the next refresh.
void take_next(const std::shared_ptr<Updates>& updates, size_t next) {
  if (next == updates->changed.size()) {
    updates->done();
    return;
  }
  const ChangedPackage& package = updates->changed[next];
  auto picture = std::make_shared<std::optional<std::string>>();
  updates->client.get_block(
      std::to_string(package.id - 1),
      [updates, next, picture](const std::vector<PackageRecord>& records) {
        *picture = picture_of(updates->changed[next], records);
        return !picture->has_value();
      },
      [updates, next, picture](const CatalogueEnd& end) {
        if (!picture->has_value() && end.network_failure) {
          take_next(updates, next + 1);
          return;
        }
        updates->work.run<bool>([&files = updates->files, package = updates->changed[next],
                                 img = *picture] { return take_new_version(files, package, img); },
                                [updates, next](bool) { take_next(updates, next + 1); });
      });
}

}  // namespace

std::vector<ChangedPackage> changed_in_counters(const px::Files& files,
                                                const std::vector<CounterRecord>& counters) {
  std::vector<ListedVersion> listed;
  for (const CounterRecord& record : counters) listed.push_back({record.id_name, record.version});
  return changed_packages(files, listed);
}

void take_package_updates(px::Files& files, px::BackgroundWork& work, const ContentClient& client,
                          std::vector<ChangedPackage> changed, std::function<void()> done) {
  take_next(
      std::make_shared<Updates>(Updates{files, work, client, std::move(changed), std::move(done)}),
      0);
}

}  // namespace pondrix
