#include "app/scenes.h"

#include <utility>

#include "app/flair.h"
#include "reading/main_index.h"
#include "reading/page1st.h"

namespace pondrix {

namespace {

using ScreenBuilder = void (*)(App&, px::SceneScope&);

// Scene name → the screen's builder. A scene that is not here yet still switches, to
// an empty screen of that name.
constexpr std::pair<const char*, ScreenBuilder> kScreens[] = {
    {"flair", flair},
    {"main_index", main_index},
    {"page1st", page1st},
};

}  // namespace

void register_scenes(App& app) {
  for (const auto& [name, build] : kScreens)
    app.platform.scenes().register_scene(
        name, [&app, build](px::SceneScope& scene) { build(app, scene); });
}

}  // namespace pondrix
