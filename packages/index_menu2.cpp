#include "packages/index_menu2.h"

#include <memory>
#include <string>

#include "packages/catalogue_refresh.h"
#include "packages/package_rows.h"
#include "packages/sync_backdrop.h"
#include "platform/log.h"
#include "shell/app_content_client.h"
#include "shell/screen_header.h"
#include "shell/screen_list.h"
#include "shell/sound_img.h"
#include "store/builtin_package.h"
#include "store/install_marks.h"

namespace pondrix {
namespace {

constexpr float kListTop = 150;
constexpr float kSpaceBelowLastRow = 300;
constexpr px::Vec2 kInfoButtonCentre{px::kContentWidth - 150, 40};

// What the refresh and the rows work on. Only weak references: a reply that comes
// after the reader has left finds the screen gone and leaves it alone.
struct PackagesScreen {
  App& app;
  px::ShownScene shown;
  std::weak_ptr<px::Group> backdrop_layer;
  std::weak_ptr<px::Text> title;
  std::weak_ptr<px::Group> sound_toggle;
  std::weak_ptr<px::ScrollView> list;
  std::weak_ptr<px::Image> backdrop;
};

// The screen owns the indicator only while it refreshes; one that is left takes it down.
void leave(App& app, px::SceneScope& scene, const char* next, px::Slide slide) {
  app.platform.native().set_activity_indicator(false);
  scene.leave(next, slide);
}

void add_background(App& app, px::SceneScope& scene) {
  auto background =
      app.platform.nodes().image("tmp back/newbdg.jpg", px::kContentWidth, px::kContentHeight);
  if (!background) return;
  background->name = "background";
  background->anchorX = background->anchorY = 0;
  scene.view().insert(background);
}

void add_button(px::SceneScope& scene, const std::shared_ptr<px::Button>& button, px::Vec2 centre,
                std::function<void()> on_release) {
  button->x = centre.x;
  button->y = centre.y;
  button->on_release = std::move(on_release);
  scene.view().insert(button);
}

// Over the background, under the header: the back and information buttons stay in
// sight and in use while the service is asked.
std::shared_ptr<px::Group> add_backdrop_layer(App& app, px::SceneScope& scene) {
  auto layer = app.platform.nodes().group("backdrop_layer");
  scene.view().insert(layer);
  return layer;
}

PackagesScreen build_chrome(App& app, px::SceneScope& scene) {
  add_background(app, scene);
  auto backdrop_layer = add_backdrop_layer(app, scene);
  // The information page is open while `rem_sou` is 1; its own toggle has the taps then.
  const ScreenHeader header =
      add_screen_header(app, scene.view(), "my packages", app.state.rem_sou == 0);
  header.title->isVisible = false;
  header.back->on_release = [&app, &scene] { leave(app, scene, "flair", px::Slide::from_left); };
  add_button(scene, info_white(app), kInfoButtonCentre,
             [&app, &scene] { leave(app, scene, "info_page", px::Slide::from_right); });
  auto list = add_screen_list(app, scene.view(), kListTop, px::kContentHeight, kSpaceBelowLastRow);
  return {app, scene.shown(), backdrop_layer, header.title, header.toggle, list, {}};
}

void show_title(const PackagesScreen& screen) {
  if (auto title = screen.title.lock()) title->isVisible = true;
}

void show_sound_toggle(const PackagesScreen& screen, bool shown) {
  if (auto toggle = screen.sound_toggle.lock()) toggle->isVisible = shown;
}

void remove_backdrop(const PackagesScreen& screen) {
  if (auto backdrop = screen.backdrop.lock()) backdrop->remove_self();
}

void put_backdrop(PackagesScreen& screen) {
  auto layer = screen.backdrop_layer.lock();
  auto backdrop = sync_backdrop(screen.app);
  if (!layer || !backdrop) return;
  layer->insert(backdrop);
  screen.backdrop = backdrop;
}

void open_package(App& app, px::SceneScope& scene, const std::string& name) {
  AppState& state = app.state;
  state.blk_nm = name;
  state.block_name_send = name;
  // The built-in package's content ships with the app: there is nothing to install.
  if (name == kBuiltinPackageName) {
    leave(app, scene, "main_index", px::Slide::from_right);
    return;
  }
  const auto mark = package_install_mark(app.platform.files(), name);
  state.down = mark ? Value(static_cast<double>(*mark)) : Value();
  if (mark == 0) {
    state.go_from = GoFrom::install_package;
    // The download scene turns the indicator off when it is done.
    app.platform.native().set_activity_indicator(true);
    scene.leave("new_index", px::Slide::from_right);
    return;
  }
  state.go_from = GoFrom::on_device;
  leave(app, scene, "main_index", px::Slide::from_right);
}

// Writes the package pictures afresh and lays out one row per picture as they come.
// The rows' taps come only while the screen is shown, so they may hold on to its scope.
void list_packages(const PackagesScreen& screen) {
  App& app = screen.app;
  auto list = screen.list.lock();
  px::SceneScope* scene = screen.shown.scope();
  if (!scene || !list) return;
  list_package_rows(
      app, list, screen.shown,
      {[&app, scene](const std::string& name) { open_package(app, *scene, name); },
       [&app, scene] { leave(app, *scene, "pdx_contest_form", px::Slide::from_right); }},
      [screen] {
        remove_backdrop(screen);
        show_title(screen);
        // The mark a window session or a benchmark waits for: the visit is done.
        px::log(px::LogCategory::app, px::LogPriority::debug,
                "packages: " + std::to_string(screen.app.state.block_count.value_or(0)) +
                    " rows listed");
      });
}

RefreshDisplay refresh_display(const PackagesScreen& screen) {
  auto if_shown = [screen](void (*step)(const PackagesScreen&)) {
    return [screen, step] {
      if (screen.shown.still_shown()) step(screen);
    };
  };
  return {
      .probe_answered = if_shown([](const PackagesScreen& s) {
        s.app.platform.native().set_activity_indicator(true);
        show_sound_toggle(s, false);
      }),
      .sync_given_up = if_shown([](const PackagesScreen& s) {
        show_sound_toggle(s, true);
        remove_backdrop(s);
        show_title(s);
      }),
      .catalogue_started = if_shown([](const PackagesScreen& s) { show_sound_toggle(s, false); }),
      .finished = if_shown([](const PackagesScreen& s) {
        s.app.platform.native().set_activity_indicator(false);
        show_sound_toggle(s, true);
        list_packages(s);
      }),
  };
}

// The day of the month, 1 to 31, as two digits: "07".
std::string two_digit_day(int day) {
  const std::string digits = std::to_string(day);
  return digits.size() < 2 ? "0" + digits : digits;
}

// `store_date` is set before the refresh starts, so one that fails is not tried again
// that day.
void daily_check(PackagesScreen& screen) {
  App& app = screen.app;
  const std::string today = two_digit_day(app.platform.device().day_of_month());
  if (app.state.store_date == today) {
    show_title(screen);
    list_packages(screen);
    return;
  }
  app.state.store_date = today;
  put_backdrop(screen);
  refresh_catalogue(app.platform.files(), app.platform.work(), app_content_client(app),
                    refresh_display(screen));
}

}  // namespace

void index_menu2(App& app, px::SceneScope& scene) {
  PackagesScreen screen = build_chrome(app, scene);
  daily_check(screen);
}

}  // namespace pondrix
