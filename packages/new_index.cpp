#include "packages/new_index.h"

#include <optional>
#include <string>
#include <utility>

#include "packages/package_install.h"
#include "packages/sync_backdrop.h"
#include "shell/app_content_client.h"
#include "shell/question_hand_over.h"
#include "shell/storage_messages.h"

namespace pondrix {
namespace {

// The download scene owns the indicator while it waits; leaving takes it down.
void switch_to(App& app, px::SceneScope& scene, const char* next) {
  app.platform.native().set_activity_indicator(false);
  scene.leave(next, px::Slide::from_right);
}

// A reply switches only a screen that is still shown.
void switch_if_shown(App& app, const px::ShownScene& shown, const char* next) {
  if (px::SceneScope* scene = shown.scope()) switch_to(app, *scene, next);
}

// What the reader is told when the device itself could not take the archive: not the
// offline alert, which would send them looking for a network that is there.
std::optional<std::string> storage_message(InstallOutcome outcome) {
  switch (outcome) {
    case InstallOutcome::no_space:
      return kNoSpaceMessage;
    case InstallOutcome::too_large:
      return "This download is too large to be installed";
    case InstallOutcome::not_saved:
      return "This download could not be saved on this device";
    default:
      return std::nullopt;
  }
}

// Every failure ends on the packages screen, or, when the failed install was the update
// of a package whose earlier version is on the device, in its chapter index: the
// reader reads that version on. A network failure and a failure of the device say why
// first; an archive that is refused or answered with an error does not.
void leave_after_failure(App& app, const px::ShownScene& shown, InstallOutcome outcome,
                         const char* next = "index_menu2") {
  const auto message = storage_message(outcome);
  if (outcome != InstallOutcome::offline && !message) {
    switch_if_shown(app, shown, next);
    return;
  }
  app.platform.native().set_activity_indicator(false);
  auto leave = [&app, shown, next] { switch_if_shown(app, shown, next); };
  if (!message) {
    app_content_client(app).show_offline_alert(std::move(leave));
    return;
  }
  app.platform.native().show_alert({"Pondrix", *message, {"OK"}},
                                   [leave = std::move(leave)](int) { leave(); });
}

void install_package(App& app, const px::ShownScene& shown) {
  install_package_index(
      app.platform, app_content_client(app), app.state.block_name_send,
      [&app, shown](InstallOutcome outcome) {
        if (!shown.still_shown()) return;
        if (outcome != InstallOutcome::installed) {
          const bool earlier = readable_on_device(app.platform.files(), app.state.block_name_send);
          leave_after_failure(app, shown, outcome, earlier ? "main_index" : "index_menu2");
          return;
        }
        switch_if_shown(app, shown, "main_index");
      });
}

void fetch_question(App& app, const px::ShownScene& shown) {
  const int question = app.state.zip_index;
  install_question_archive(
      app.platform, app_content_client(app), app.state.block_name_send, question,
      [&app, shown, question](InstallOutcome outcome) {
        if (!shown.still_shown()) return;
        if (outcome != InstallOutcome::installed) {
          leave_after_failure(app, shown, outcome);
          return;
        }
        hand_over_downloaded_question(app.state, question);
        switch_if_shown(app, shown, "page1st");
      },
      [&app, shown] {
        if (shown.still_shown()) app.platform.native().set_activity_indicator(true);
      });
}

}  // namespace

void new_index(App& app, px::SceneScope& scene) {
  if (auto backdrop = sync_backdrop(app)) scene.view().insert(backdrop);
  const px::ShownScene shown = scene.shown();
  switch (app.state.go_from) {
    case GoFrom::install_package:
      install_package(app, shown);
      break;
    case GoFrom::fetch_question:
      fetch_question(app, shown);
      break;
    default:
      // Nothing was asked for: there is nothing to wait for here.
      switch_to(app, scene, "index_menu2");
      break;
  }
}

}  // namespace pondrix
