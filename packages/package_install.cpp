#include "packages/package_install.h"

#include <iostream>
#include <utility>

#include "content/archive_install.h"
#include "content/package_layout.h"
#include "store/index_import.h"
#include "store/install_marks.h"
#include "store/question_pages.h"

namespace pondrix {

struct InstallRun::Transfer {
  explicit Transfer(ContentClient c) : client(std::move(c)) {}
  ContentClient client;
  px::DownloadId id = 0;
  bool arrived = false;
};

bool InstallRun::arriving() const {
  return transfer_ && !transfer_->arrived && transfer_->id != 0;
}

bool InstallRun::cancel() {
  if (!arriving()) return false;
  transfer_->client.cancel_fetch(transfer_->id);
  transfer_->arrived = true;  // nothing more comes of it
  return true;
}

namespace {

// With `none` the device is not to blame, as with a damaged archive, so the result is the general
// `failed`.
InstallOutcome storage_outcome(px::StorageFailure storage) {
  switch (storage) {
    case px::StorageFailure::no_space:
      return InstallOutcome::no_space;
    case px::StorageFailure::too_large:
      return InstallOutcome::too_large;
    case px::StorageFailure::cannot_write:
      return InstallOutcome::not_saved;
    case px::StorageFailure::none:
      break;
  }
  return InstallOutcome::failed;
}

// Only for a fetch that did not end in `ok`: the default would turn that into `failed` too, so
// callers test for it first.
InstallOutcome fetch_failure(const ArchiveFetch& fetch) {
  switch (fetch.outcome) {
    case ArchiveFetch::Outcome::network_failure:
      return InstallOutcome::offline;
    case ArchiveFetch::Outcome::local_failure:
      return storage_outcome(fetch.storage);
    default:
      return InstallOutcome::failed;
  }
}

std::string documents_dir(px::Platform& platform) {
  return platform.files().roots().documents.string();
}

void remove_question_folder(px::Files& files, const std::string& name, int question) {
  if (const auto folder = layout::question_folder(name, question))
    files.remove_folder(px::Root::documents, *folder);
}

void log_refused(const std::string& archive, const px::ExtractResult& result) {
  std::clog << "install: " << archive << " was not unpacked: " << result.error << '\n';
}

// What a desktop system put beside the packed folder is no fault of the package, but
// worth a line when an archive does not show what its author expected.
void log_left_out(const std::string& archive, const px::ExtractResult& result) {
  if (result.skipped > 0)
    std::clog << "install: " << archive << ": " << result.skipped
              << " entries outside its folder were left out\n";
}

// Reads what the index archive brought and stores it with the install mark in one
// transaction. An archive without the CSV imports nothing and still counts as
// installed; a CSV that cannot be read fails the install as a damaged archive does.
InstallOutcome import_index(px::Files& files, const std::string& name) {
  const auto records = read_installed_index(files, name);
  if (!records) {
    std::clog << "install: the index CSV of " << name << " cannot be read\n";
    return InstallOutcome::failed;
  }
  int earlier_questions = 0;
  if (!import_installed_index(files, name, *records, &earlier_questions))
    return InstallOutcome::not_saved;
  // The question folders of a version installed before are fetched anew when opened.
  for (int n = 1; n <= earlier_questions; ++n) remove_question_folder(files, name, n);
  return InstallOutcome::installed;
}

// The marks are set only once everything is in place: an app stopped part-way leaves
// the package or question unmarked, so it is offered again.
void unpack_index(px::Platform& platform, const std::string& name, const std::string& archive,
                  InstallDone on_done) {
  px::Files& files = platform.files();
  platform.zip().extract(archive, documents_dir(platform), index_archive_folders(name),
                         [&files, name, archive, on_done](const px::ExtractResult& result) {
                           if (!result.ok) {
                             log_refused(archive, result);
                             on_done(storage_outcome(result.storage));
                             return;
                           }
                           log_left_out(archive, result);
                           const InstallOutcome outcome = import_index(files, name);
                           if (outcome == InstallOutcome::installed)
                             delete_index_archive(files, name);
                           on_done(outcome);
                         });
}

void unpack_question(px::Platform& platform, const std::string& name, int question,
                     const std::string& archive, InstallDone on_done) {
  px::Files& files = platform.files();
  // Only a question not installed is fetched: what its folder holds is left by an earlier
  // version or an unpacking cut short, and must not mix with the new pictures and voices.
  remove_question_folder(files, name, question);
  platform.zip().extract(
      archive, documents_dir(platform), question_archive_folders(name, question),
      [&files, name, question, archive, on_done](const px::ExtractResult& result) {
        if (!result.ok) {
          log_refused(archive, result);
          on_done(storage_outcome(result.storage));
          return;
        }
        log_left_out(archive, result);
        remove_archiver_leftovers(files);
        if (!set_question_install_mark(files, name, question, true)) {
          on_done(InstallOutcome::not_saved);
          return;
        }
        delete_question_archive(files, name, question);
        on_done(InstallOutcome::installed);
      });
}

// The fetch of an install; `on_arrived` hears its end unless the screen cancels it first.
InstallRun start_fetch(const ContentClient& client,
                       const std::function<px::DownloadId(ContentClient::FetchFn)>& fetch,
                       std::function<void(const ArchiveFetch&)> on_arrived) {
  auto shared = std::make_shared<InstallRun::Transfer>(client);
  std::weak_ptr<InstallRun::Transfer> transfer = shared;
  shared->id = fetch([transfer, on_arrived = std::move(on_arrived)](const ArchiveFetch& f) {
    if (auto held = transfer.lock()) held->arrived = true;
    on_arrived(f);
  });
  return InstallRun(std::move(shared));
}

}  // namespace

bool readable_on_device(const px::Files& files, const std::string& name) {
  return !read_question_caption_page(files, name, 0, 1).rows.empty();
}

InstallRun install_package_index(px::Platform& platform, const ContentClient& client,
                                 const std::string& name, InstallDone on_done,
                                 InstallProgress on_progress) {
  return start_fetch(
      client,
      [&](ContentClient::FetchFn on_fetched) {
        return client.fetch_index_archive(name, std::move(on_fetched), std::move(on_progress));
      },
      [&platform, name, on_done](const ArchiveFetch& fetch) {
        if (fetch.outcome != ArchiveFetch::Outcome::ok) {
          on_done(fetch_failure(fetch));
          return;
        }
        unpack_index(platform, name, fetch.file, on_done);
      });
}

InstallRun install_question_archive(px::Platform& platform, const ContentClient& client,
                                    const std::string& name, int question, InstallDone on_done,
                                    InstallProgress on_progress) {
  return start_fetch(
      client,
      [&](ContentClient::FetchFn on_fetched) {
        return client.fetch_question_archive(name, question, std::move(on_fetched),
                                             std::move(on_progress));
      },
      [&platform, name, question, on_done](const ArchiveFetch& fetch) {
        if (fetch.outcome != ArchiveFetch::Outcome::ok) {
          on_done(fetch_failure(fetch));
          return;
        }
        unpack_question(platform, name, question, fetch.file, on_done);
      });
}

}  // namespace pondrix
