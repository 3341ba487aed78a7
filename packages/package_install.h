#pragma once
// Installing a package in its two stages: the index archive (unpacked, then its index
// CSV imported) and one question archive. Each fetches the archive into the
// temporary directory, unpacks it into the documents directory and records it in the
// tables; the outcome comes later, on the main thread, and the tables are updated
// even when no screen waits for it any more.
//
// The install mark goes on only once the archive is unpacked (and, for an index, in the
// same transaction as its questions), so that a package or question whose archive did
// not install, or whose install the app did not live to finish, is offered for
// download again by the next tap.

#include <functional>
#include <string>

#include "content/content_client.h"
#include "platform/platform.h"

namespace pondrix {

enum class InstallOutcome {
  offline,    // no answer from the service: nothing is marked
  failed,     // an error status, a refused name, or an archive that did not install
  no_space,   // the device had no room for the archive or what it holds
  too_large,  // the archive or what it holds is over the app's size bounds
  not_saved,  // a file or a row could not be written on the device
  installed,  // unpacked and recorded; the archive is gone from the temporary directory
};

using InstallDone = std::function<void(InstallOutcome)>;

// Whether questions of the package are on the device to be read: after an update of it
// was offered and its install failed, those of the version installed before are.
bool readable_on_device(const px::Files& files, const std::string& name);

void install_package_index(px::Platform& platform, const ContentClient& client,
                           const std::string& name, InstallDone on_done);

// `on_fetch_event` hears every event of the fetch before its end.
void install_question_archive(px::Platform& platform, const ContentClient& client,
                              const std::string& name, int question, InstallDone on_done,
                              std::function<void()> on_fetch_event = {});

}  // namespace pondrix
