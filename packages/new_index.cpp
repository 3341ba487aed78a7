#include "packages/new_index.h"

#include <optional>
#include <string>
#include <utility>

#include "packages/app_content_client.h"
#include "packages/package_install.h"
#include "shell/shown_scene.h"
#include "packages/sync_backdrop.h"

namespace pondrix {
namespace {

constexpr int kInstallPackage = 2;
constexpr int kFetchQuestion = 3;
constexpr int kOnDevice = 4;
// The pondrix pager reads this for a downloaded question: its six pondrixes.
constexpr int kDownloadedQueCount = 8;

void switch_to(App& app, const char* next) {
  app.platform.native().set_activity_indicator(false);
  app.platform.scenes().go_to(next, px::Slide::from_right);
}

// What the reader is told when the device itself could not take the archive: not the
// offline alert, which would send them looking for a network that is there.
std::optional<std::string> storage_message(InstallOutcome outcome) {
  switch (outcome) {
    case InstallOutcome::no_space:
      return "There is not enough free space on this device for this download";
    case InstallOutcome::too_large:
      return "This download is too large to be installed";
    case InstallOutcome::not_saved:
      return "This download could not be saved on this device";
    default:
      return std::nullopt;
  }
}

// Every failure ends on the packages screen. A network failure and a failure of the
// device say why first; an archive that is refused or answered with an error does not.
void return_to_packages(App& app, const ShownScene& shown, InstallOutcome outcome) {
  const auto message = storage_message(outcome);
  if (outcome != InstallOutcome::offline && !message) {
    switch_to(app, "index_menu2");
    return;
  }
  app.platform.native().set_activity_indicator(false);
  auto leave = [&app, shown] {
    if (shown.still_shown()) switch_to(app, "index_menu2");
  };
  if (!message) {
    app_content_client(app).show_offline_alert(std::move(leave));
    return;
  }
  app.platform.native().show_alert({"Pondrix", *message, {"OK"}},
                                   [leave = std::move(leave)](int) { leave(); });
}

void install_package(App& app, const ShownScene& shown) {
  install_package_index(app.platform, app_content_client(app), app.state.block_name_send,
                        [&app, shown](InstallOutcome outcome) {
                          if (!shown.still_shown()) return;
                          if (outcome != InstallOutcome::installed) {
                            return_to_packages(app, shown, outcome);
                            return;
                          }
                          switch_to(app, "main_index");
                        });
}

void open_question_page(App& app, int question) {
  app.state.go_from = kOnDevice;
  app.state.question_index = question;
  app.state.que_count = kDownloadedQueCount;
  switch_to(app, "page1st");
}

void fetch_question(App& app, const ShownScene& shown) {
  const int question = app.state.zip_index;
  install_question_archive(
      app.platform, app_content_client(app), app.state.block_name_send, question,
      [&app, shown, question](InstallOutcome outcome) {
        if (!shown.still_shown()) return;
        if (outcome != InstallOutcome::installed) {
          return_to_packages(app, shown, outcome);
          return;
        }
        open_question_page(app, question);
      },
      [&app, shown] {
        if (shown.still_shown()) app.platform.native().set_activity_indicator(true);
      });
}

}  // namespace

void new_index(App& app, px::SceneScope& scene) {
  if (auto backdrop = sync_backdrop(app)) scene.view().insert(backdrop);
  const ShownScene shown(app.platform.scenes(), scene);
  switch (app.state.go_from) {
    case kInstallPackage:
      install_package(app, shown);
      break;
    case kFetchQuestion:
      fetch_question(app, shown);
      break;
    default:
      // Nothing was asked for: there is nothing to wait for here.
      switch_to(app, "index_menu2");
      break;
  }
}

}  // namespace pondrix
