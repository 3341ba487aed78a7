#include "app/startup.h"

#include "app/push_registration.h"
#include "platform/debug_check.h"
#include "shell/background_music.h"
#include "shell/db_load.h"

namespace pondrix {

namespace {

void set_start_values(App& app) {
  app.state = AppState{};
  app.state.W = static_cast<int>(px::kContentWidth);
  app.state.H = static_cast<int>(px::kContentHeight);
  app.state.webservice_url = app.settings.service_url;
  load_launch_music(app);
}

// Work that a killed app left half done: the files an extraction or a download was
// writing. Nothing was marked installed for them, so the next tap fetches them again.
void remove_unfinished_files(App& app) {
  const px::FolderRoots& roots = app.platform.files().roots();
  px::remove_unfinished_extractions(roots.documents.string());
  px::HttpClient::remove_unfinished_downloads(roots.temporary.string());
}

void ask_for_notifications(App& app) {
  // Only iOS asks the user for the kinds of notification it may show.
  if (app.platform.device().platform_name == "iOS")
    app.platform.notifications().register_for({"badge", "sound", "alert"});
}

}  // namespace

void startup(App& app) {
  // Launch arguments, a notification among them, are not acted on. The content area,
  // the transition and timer manager, the scene manager and the root display group are
  // the platform's own.
  ask_for_notifications(app);
  set_start_values(app);
  PX_DEBUG_CHECK(app.state.sd1.has_value(),
                 "start-up plays sd1, which load_launch_music (shell/background_music.cpp) "
                 "loads with the start values");
  app.platform.audio().play(*app.state.sd1);
  // A desktop window has no status bar to hide.
  start_music_restart_timer(app);
  remove_unfinished_files(app);
  db_load(app.platform.files(), app.state).insert_block();
  // Suspend, resume and exit change nothing of the app's own.
  app.platform.lifecycle().add_listener([](px::LifecycleEvent) {});
  register_push_listener(app);
  app.platform.scenes().go_to("flair", px::Slide::none);
}

}  // namespace pondrix
