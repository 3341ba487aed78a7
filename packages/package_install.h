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
#include <memory>
#include <string>
#include <utility>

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
// The archive's bytes received so far and its length (0 while it is not known).
using InstallProgress = ContentClient::ProgressFn;

// An install under way, as the screen that started it holds it. While its archive is still
// arriving it can be cancelled: the transfer ends, nothing of it stays on the device (no
// file, no row, no mark) and its `on_done` is never called. Once the archive has arrived
// the install runs to its end.
class InstallRun {
 public:
  struct Transfer;  // what the fetch and its screen share
  InstallRun() = default;
  explicit InstallRun(std::shared_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
  // Whether the archive is still arriving, so that cancel() would stop it.
  bool arriving() const;
  // Stops the transfer; false when there is none to stop (the archive has arrived, or
  // the install never started one).
  bool cancel();

 private:
  std::shared_ptr<Transfer> transfer_;
};

// Whether questions of the package are on the device to be read: after an update of it
// was offered and its install failed, those of the version installed before are.
bool readable_on_device(const px::Files& files, const std::string& name);

// `on_progress` hears every event of the fetch before its end.
InstallRun install_package_index(px::Platform& platform, const ContentClient& client,
                                 const std::string& name, InstallDone on_done,
                                 InstallProgress on_progress = {});
InstallRun install_question_archive(px::Platform& platform, const ContentClient& client,
                                    const std::string& name, int question, InstallDone on_done,
                                    InstallProgress on_progress = {});

}  // namespace pondrix
