#include "contest/web_view_load.h"

#include <memory>
#include <string>
#include <vector>

#include "contest/open_questions.h"
#include "shell/app_content_client.h"
#include "shell/boxed_text_style.h"
#include "shell/row_background_cycle.h"
#include "shell/screen_header.h"
#include "shell/screen_list.h"

namespace pondrix {

namespace {

constexpr float kHeaderHeight = 80;
constexpr float kListHeight = px::kContentHeight - 50;
constexpr float kSpaceBelowLastRow = 55;
constexpr float kRowHeight = 150;
constexpr px::Size kCaptionBox{px::kContentWidth - 80, kRowHeight};

// What the end of loading changes. The reply may come after the reader has left, so
// the screen is reached only through weak references and only while it is shown.
struct OpenQuestionsView {
  explicit OpenQuestionsView(px::ShownScene shown_scene) : shown(shown_scene) {}
  px::ShownScene shown;
  std::weak_ptr<px::ScrollView> list;
  std::weak_ptr<px::Node> backdrop, title, toggle;
};

void add_full_screen_picture(App& app, px::SceneScope& scene, const char* path, const char* name,
                             std::weak_ptr<px::Node>* kept = nullptr) {
  auto picture = app.platform.nodes().image(path, px::kContentWidth, px::kContentHeight);
  if (!picture) return;
  picture->name = name;
  picture->anchorX = picture->anchorY = 0;
  scene.view().insert(picture);
  if (kept) *kept = picture;
}

// The title and the sound toggle stay hidden until the list has loaded; the back
// button works from the start.
void add_header(App& app, px::SceneScope& scene, OpenQuestionsView& screen) {
  const ScreenHeader header =
      add_screen_header(app, scene.view(), "Open Questions", app.state.rem_sou == 0);
  header.back->on_release = [&app, &scene] {
    if (!app.state.phase_open()) return;
    // A reply that comes later draws nothing, so the loading spinner ends here.
    app.platform.native().set_activity_indicator(false);
    scene.leave("index_menu2", px::Slide::from_left);
  };
  header.title->isVisible = false;
  header.toggle->isVisible = false;
  screen.title = header.title;
  screen.toggle = header.toggle;
}

// Rows close up: a question that is not open leaves no gap, and each drawn row takes
// the next strip of the cycle. A row is tapped only while the screen is shown, so its
// tap may hold on to the screen's scope.
void add_row(App& app, px::SceneScope& scene, px::ScrollView& list, int row,
             const std::string& caption) {
  const float top = static_cast<float>(row - 1) * kRowHeight;
  const std::string suffix = std::to_string(row);
  add_row_tap_area(app, list, {0, top, px::kContentWidth, kRowHeight}, "row_tap" + suffix,
                   [&scene] { scene.leave("pdx_contest_form", px::Slide::from_right); });
  if (auto strip = app.platform.nodes().image(std::string(row_background(row)), px::kContentWidth,
                                              kRowHeight)) {
    strip->name = "row" + suffix;
    strip->anchorX = strip->anchorY = 0;
    strip->y = top;
    list.content().insert(strip);
  }
  auto text = app.platform.nodes().text(caption, boxed_text_style("Chalkduster", 36, kCaptionBox));
  text->name = "caption" + suffix;
  text->x = px::kContentWidth / 2;
  text->y = top + kRowHeight / 2;
  list.content().insert(text);
}

void show(const std::weak_ptr<px::Node>& node) {
  if (auto shown = node.lock()) shown->isVisible = true;
}

void end_loading(App& app, px::SceneScope& scene, const OpenQuestionsView& screen) {
  app.platform.native().set_activity_indicator(false);
  show(screen.toggle);
  if (auto backdrop = screen.backdrop.lock()) backdrop->remove_self();
  show(screen.title);
  auto list = screen.list.lock();
  if (!list) return;
  const std::vector<std::string> captions = active_open_questions(app.state);
  for (size_t i = 0; i < captions.size(); ++i)
    add_row(app, scene, *list, static_cast<int>(i) + 1, captions[i]);
}

void leave_offline(App& app, const ContentClient& client) {
  app.platform.native().set_activity_indicator(false);
  client.show_offline_alert(
      [&app] { app.platform.scenes().go_to("index_menu2", px::Slide::from_right); });
}

// Probe, then fetch. The held list takes every usable reply, even one that arrives
// after the reader has left; only a shown screen is drawn on.
void load_open_questions(App& app, const OpenQuestionsView& screen) {
  auto client = std::make_shared<ContentClient>(app_content_client(app));
  client->probe([&app, client, screen](bool online) {
    if (!online) {
      if (screen.shown.still_shown()) leave_offline(app, *client);
      return;
    }
    client->get_questions([&app, screen](const ServiceReply<OpenQuestionRecord>& reply) {
      hold_open_questions(app.state, reply.records);
      if (px::SceneScope* scene = screen.shown.scope()) end_loading(app, *scene, screen);
    });
  });
}

}  // namespace

void web_view_load(App& app, px::SceneScope& scene) {
  OpenQuestionsView screen(scene.shown());
  add_full_screen_picture(app, scene, "tmp back/newbdg.jpg", "background");
  auto list = add_screen_list(app, scene.view(), kHeaderHeight, kListHeight, kSpaceBelowLastRow);
  screen.list = list;
  // The sync backdrop covers the list while it loads; the header stays above it.
  add_full_screen_picture(app, scene, "tmp back/synck_bg.jpg", "sync_backdrop", &screen.backdrop);
  add_header(app, scene, screen);
  app.platform.native().set_activity_indicator(true);
  load_open_questions(app, screen);
}

}  // namespace pondrix
