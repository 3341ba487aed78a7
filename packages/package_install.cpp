#include "packages/package_install.h"

#include <iostream>
#include <utility>

#include "packages/archive_install.h"
#include "store/index_import.h"
#include "store/install_marks.h"

namespace pondrix {
namespace {

InstallOutcome fetch_failure(ArchiveFetch::Outcome outcome) {
  return outcome == ArchiveFetch::Outcome::network_failure ? InstallOutcome::offline
                                                           : InstallOutcome::failed;
}

std::string documents_dir(px::Platform& platform) {
  return platform.files().roots().documents.string();
}

void log_refused(const std::string& archive, const px::ExtractResult& result) {
  std::clog << "install: " << archive << " was not unpacked: " << result.error << '\n';
}

// Reads what the index archive brought and stores it in one transaction. An archive
// without the CSV imports nothing and still counts as installed.
bool import_index(px::Files& files, const std::string& name) {
  return import_index_records(files, name, read_installed_index(files, name));
}

void unpack_index(px::Platform& platform, const std::string& name, const std::string& archive,
                  InstallDone on_done) {
  px::Files& files = platform.files();
  set_package_install_mark(files, name, true);
  platform.zip().extract(archive, documents_dir(platform),
                         [&files, name, archive, on_done](const px::ExtractResult& result) {
                           if (!result.ok) log_refused(archive, result);
                           if (!result.ok || !import_index(files, name)) {
                             set_package_install_mark(files, name, false);
                             on_done(InstallOutcome::failed);
                             return;
                           }
                           delete_index_archive(files, name);
                           on_done(InstallOutcome::installed);
                         });
}

void unpack_question(px::Platform& platform, const std::string& name, int question,
                     const std::string& archive, InstallDone on_done) {
  px::Files& files = platform.files();
  set_question_install_mark(files, name, question, true);
  platform.zip().extract(
      archive, documents_dir(platform),
      [&files, name, question, archive, on_done](const px::ExtractResult& result) {
        if (!result.ok) {
          log_refused(archive, result);
          set_question_install_mark(files, name, question, false);
          on_done(InstallOutcome::failed);
          return;
        }
        remove_archiver_leftovers(files);
        delete_question_archive(files, name, question);
        on_done(InstallOutcome::installed);
      });
}

}  // namespace

void install_package_index(px::Platform& platform, const ContentClient& client,
                           const std::string& name, InstallDone on_done) {
  client.fetch_index_archive(name, [&platform, name, on_done](const ArchiveFetch& fetch) {
    if (fetch.outcome != ArchiveFetch::Outcome::ok) {
      on_done(fetch_failure(fetch.outcome));
      return;
    }
    unpack_index(platform, name, fetch.file, on_done);
  });
}

void install_question_archive(px::Platform& platform, const ContentClient& client,
                              const std::string& name, int question, InstallDone on_done,
                              std::function<void()> on_fetch_event) {
  client.fetch_question_archive(
      name, question,
      [&platform, name, question, on_done](const ArchiveFetch& fetch) {
        if (fetch.outcome != ArchiveFetch::Outcome::ok) {
          on_done(fetch_failure(fetch.outcome));
          return;
        }
        unpack_question(platform, name, question, fetch.file, on_done);
      },
      std::move(on_fetch_event));
}

}  // namespace pondrix
