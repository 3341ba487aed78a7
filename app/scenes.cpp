#include "app/scenes.h"

#include <utility>

#include "app/flair.h"
#include "contest/info_page.h"
#include "contest/pdx_contest_form.h"
#include "contest/web_view_load.h"
#include "packages/index_menu2.h"
#include "packages/new_index.h"
#include "reading/main_index.h"
#include "reading/page1st.h"
#include "reading/quespage.h"
#include "reading/truth_disp.h"
#include "reading/truthpage2.h"

namespace pondrix {

namespace {

using ScreenBuilder = void (*)(App&, px::SceneScope&);

// Scene name → the screen's builder. A scene that is not here yet still switches, to
// an empty screen of that name.
constexpr std::pair<const char*, ScreenBuilder> kScreens[] = {
    {"flair", flair},
    {"index_menu2", index_menu2},
    {"info_page", info_page},
    {"main_index", main_index},
    {"new_index", new_index},
    {"page1st", page1st},
    {"pdx_contest_form", pdx_contest_form},
    {"quespage", quespage},
    {"truth_disp", truth_disp},
    {"truthpage2", truthpage2},
    {"web_view_load", web_view_load},
};

}  // namespace

void register_scenes(App& app) {
  // A plain copy of the builder: the browser build's compiler cannot capture a
  // structured binding.
  for (const auto& screen : kScreens) {
    const ScreenBuilder build = screen.second;
    app.platform.scenes().register_scene(
        screen.first, [&app, build](px::SceneScope& scene) { build(app, scene); });
  }
}

}  // namespace pondrix
