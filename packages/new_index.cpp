#include "packages/new_index.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "packages/download_progress.h"
#include "packages/package_install.h"
#include "packages/sync_backdrop.h"
#include "shell/app_content_client.h"
#include "shell/question_hand_over.h"
#include "shell/sound_img.h"
#include "shell/storage_messages.h"
#include "store/install_marks.h"

namespace pondrix {
namespace {

constexpr px::Vec2 kBackButtonCentre{45, 40};

// What the scene's work and its back button share. The outcomes may come after the scene
// is gone: they reach it only through `shown`.
struct DownloadWork {
  DownloadWork(App& app, px::SceneScope& scene, const char* back)
      : shown(scene.shown()), back_to(back), progress(app, scene.view()) {}
  px::ShownScene shown;
  const char* back_to;  // where the reader came from
  InstallRun run;       // the install under way
  // The back button was tapped while an arrived archive was being unpacked: once it is
  // in place the scene goes back instead of on.
  bool back_asked = false;
  DownloadProgress progress;
};

using Work = std::shared_ptr<DownloadWork>;

// The download scene owns the indicator while it waits; leaving takes it down.
void switch_to(App& app, px::SceneScope& scene, const char* next,
               px::Slide slide = px::Slide::from_right) {
  app.platform.native().set_activity_indicator(false);
  scene.leave(next, slide);
}

// A reply switches only a screen that is still shown.
void switch_if_shown(App& app, const px::ShownScene& shown, const char* next,
                     px::Slide slide = px::Slide::from_right) {
  if (px::SceneScope* scene = shown.scope()) switch_to(app, *scene, next, slide);
}

// Where a back tap leads once the install it could not stop is over; false when none came.
bool went_back(App& app, const DownloadWork& work) {
  if (!work.back_asked) return false;
  switch_if_shown(app, work.shown, work.back_to, px::Slide::from_left);
  return true;
}

// A tap while the archive arrives stops it: nothing of it stays and the reader is back
// where they were at once. An archive that has arrived is unpacked to its end first.
void add_back_button(App& app, px::SceneScope& scene, const Work& work) {
  auto back = back_img23(app);
  back->x = kBackButtonCentre.x;
  back->y = kBackButtonCentre.y;
  back->on_release = [&app, &scene, weak = std::weak_ptr<DownloadWork>(work)] {
    auto held = weak.lock();
    if (!held || held->back_asked) return;
    if (held->run.cancel()) {
      switch_to(app, scene, held->back_to, px::Slide::from_left);
      return;
    }
    held->back_asked = true;
  };
  scene.view().insert(back);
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

InstallProgress show_progress(App& app, const Work& work) {
  return [&app, weak = std::weak_ptr<DownloadWork>(work)](uint64_t bytes, uint64_t total) {
    auto held = weak.lock();
    if (!held || !held->shown.still_shown()) return;
    app.platform.native().set_activity_indicator(true);
    held->progress.archive(bytes, total);
  };
}

void install_package(App& app, const Work& work) {
  const std::string name = app.state.block_name_send;
  work->run = install_package_index(
      app.platform, app_content_client(app), name,
      [&app, work, name](InstallOutcome outcome) {
        if (!work->shown.still_shown() || went_back(app, *work)) return;
        if (outcome != InstallOutcome::installed) {
          const bool earlier = readable_on_device(app.platform.files(), name);
          leave_after_failure(app, work->shown, outcome, earlier ? "main_index" : "index_menu2");
          return;
        }
        switch_if_shown(app, work->shown, "main_index");
      },
      show_progress(app, work));
}

void fetch_question(App& app, const Work& work) {
  const int question = app.state.zip_index;
  work->run = install_question_archive(
      app.platform, app_content_client(app), app.state.block_name_send, question,
      [&app, work, question](InstallOutcome outcome) {
        if (!work->shown.still_shown() || went_back(app, *work)) return;
        if (outcome != InstallOutcome::installed) {
          leave_after_failure(app, work->shown, outcome);
          return;
        }
        hand_over_downloaded_question(app.state, question);
        switch_if_shown(app, work->shown, "page1st");
      },
      show_progress(app, work));
}

// The questions of a package not on the device, fetched one after another, each marked
// as it is in place. A question the service does not answer for, or whose archive does
// not install, is passed over for the next (it stays offered); no connection or a full
// device ends the run. What was installed before stays, whatever ends it.
struct EveryQuestion {
  std::vector<int> questions;
  size_t next = 0;
};

void fetch_next_question(App& app, const Work& work, const std::shared_ptr<EveryQuestion>& all) {
  if (all->next == all->questions.size()) {
    switch_if_shown(app, work->shown, "main_index");
    return;
  }
  const int question = all->questions[all->next++];
  work->progress.question(static_cast<int>(all->next), static_cast<int>(all->questions.size()));
  work->run = install_question_archive(
      app.platform, app_content_client(app), app.state.block_name_send, question,
      [&app, work, all](InstallOutcome outcome) {
        // Off the screen the run ends with the question under way.
        if (!work->shown.still_shown() || went_back(app, *work)) return;
        if (outcome == InstallOutcome::offline || storage_message(outcome)) {
          leave_after_failure(app, work->shown, outcome, "main_index");
          return;
        }
        fetch_next_question(app, work, all);
      },
      show_progress(app, work));
}

void fetch_every_question(App& app, const Work& work) {
  auto all = std::make_shared<EveryQuestion>();
  all->questions = questions_not_installed(app.platform.files(), app.state.block_name_send);
  fetch_next_question(app, work, all);
}

}  // namespace

void new_index(App& app, px::SceneScope& scene) {
  if (auto backdrop = sync_backdrop(app)) scene.view().insert(backdrop);
  const int asked = app.state.go_from;
  if (asked != GoFrom::install_package && asked != GoFrom::fetch_question &&
      asked != GoFrom::fetch_every_question) {
    // Nothing was asked for: there is nothing to wait for here.
    switch_to(app, scene, "index_menu2");
    return;
  }
  auto work = std::make_shared<DownloadWork>(
      app, scene, asked == GoFrom::install_package ? "index_menu2" : "main_index");
  add_back_button(app, scene, work);
  switch (asked) {
    case GoFrom::install_package:
      install_package(app, work);
      break;
    case GoFrom::fetch_question:
      fetch_question(app, work);
      break;
    default:
      fetch_every_question(app, work);
      break;
  }
}

}  // namespace pondrix
