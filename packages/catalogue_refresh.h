#pragma once
// The packages screen's daily refresh from the content service: the connectivity
// probe, then (online only) the like and download counts, then the packages listed
// after the last one stored, page after page, then those the counts said were
// published anew (package_updates.h). Each request starts from the reply of
// the one before, so at most one is in flight. The table updates happen whatever
// became of the screen; what the screen shows meanwhile is its own business, told
// through the hooks. The database work runs off the main thread (px::BackgroundWork):
// the records of a catalogue reply go to the table as they arrive, in one transaction
// for all those that came while the one before was written.

#include <functional>

#include "content/content_client.h"
#include "platform/background_work.h"
#include "platform/files.h"

namespace pondrix {

// Catalogue requests of one refresh at most; what is left comes with the next one. A
// page holds up to 100 packages or 4 MB of them, so this is over 6,000 packages with
// pictures of the built-in size.
inline constexpr int kMaxCataloguePages = 250;

// Every hook may be called after the reader has left the screen.
struct RefreshDisplay {
  std::function<void()> probe_answered;     // the probe's outcome arrived
  std::function<void()> sync_given_up;      // offline, or the counts could not be fetched
  std::function<void()> catalogue_started;  // the package list is being asked for
  std::function<void()> finished;           // the tables are up to date as far as they go
};

void refresh_catalogue(px::Files& files, px::BackgroundWork& work, ContentClient client,
                       RefreshDisplay display);

}  // namespace pondrix
