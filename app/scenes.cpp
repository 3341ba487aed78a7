#include "app/scenes.h"

#include <utility>

#include "app/flair.h"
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
    {"main_index", main_index},
    {"new_index", new_index},
    {"page1st", page1st},
    {"quespage", quespage},
    {"truth_disp", truth_disp},
    {"truthpage2", truthpage2},
};

}  // namespace

void register_scenes(App& app) {
  for (const auto& [name, build] : kScreens)
    app.platform.scenes().register_scene(
        name, [&app, build](px::SceneScope& scene) { build(app, scene); });
}

}  // namespace pondrix
