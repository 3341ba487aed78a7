#pragma once
// Packages published anew at the content service since the device took them: the
// counters reply lists every package's version, and one that is not the version the
// device holds changed. Its row then takes the new picture, from the catalogue page
// that starts at its id, and its install mark comes off, so that the next tap installs
// the new version (store/package_versions.h). One request a changed package, each
// from the reply of the one before.

#include <functional>
#include <vector>

#include "content/content_client.h"
#include "platform/background_work.h"
#include "platform/files.h"
#include "store/package_versions.h"

namespace pondrix {

// The changed packages among those the counters list.
std::vector<ChangedPackage> changed_in_counters(const px::Files& files,
                                                const std::vector<CounterRecord>& counters);

// Takes each one's new version, storing it off the main thread; `done` runs once all are
// asked for, also when a request failed (the package is then taken again at the next
// refresh).
void take_package_updates(px::Files& files, px::BackgroundWork& work, const ContentClient& client,
                          std::vector<ChangedPackage> changed, std::function<void()> done);

}  // namespace pondrix
