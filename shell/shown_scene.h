#pragma once
// A handle on a screen that outlives it. Replies and extractions may arrive after the
// reader has left the screen that asked for them; they still update the tables, but
// they leave the screen's nodes, the activity indicator and the scene switches alone
// unless the screen is still the one shown.

#include <memory>

#include "platform/scene_manager.h"

namespace pondrix {

class ShownScene {
 public:
  ShownScene(px::SceneManager& scenes, px::SceneScope& scene)
      : scenes_(&scenes), view_(scene.view_ptr()) {}

  bool still_shown() const {
    const auto view = view_.lock();
    const px::SceneScope* current = scenes_->current();
    return view && current && current->view_ptr() == view;
  }

 private:
  px::SceneManager* scenes_;
  std::weak_ptr<px::Group> view_;
};

}  // namespace pondrix
