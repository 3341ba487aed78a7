#include "platform/scene_manager.h"

#include "platform/debug_check.h"
#include "platform/geometry.h"
#include "platform/log.h"

namespace px {

ShownScene::ShownScene(SceneManager& scenes, const SceneScope& scene)
    : scenes_(&scenes), view_(scene.view_ptr()) {}

SceneScope* ShownScene::scope() const {
  const auto view = view_.lock();
  SceneScope* current = scenes_->current();
  // The view is compared, not the name, so a handle from an earlier visit fails even when a scene
  // of the same name is current again.
  if (!view || !current || current->view_ptr() != view || current->left()) return nullptr;
  return current;
}

SceneScope::SceneScope(std::string name, const FrameClock& clock, SceneManager& scenes)
    : name_(std::move(name)),
      view_(Group::create(name_)),
      timers_(clock),
      transitions_(clock),
      scenes_(scenes) {}

SceneScope::~SceneScope() {
  stop();
}

void SceneScope::leave(const std::string& next, Slide slide) {
  stop();
  left_ = true;
  scenes_.go_to(next, slide);
}

void SceneScope::on_exit(std::function<void()> fn) {
  exit_steps_.push_back(std::move(fn));
}

void SceneScope::stop() {
  auto steps = std::move(exit_steps_);
  exit_steps_.clear();
  for (auto& step : steps)
    if (step) step();
  timers_.cancel_all();
  transitions_.cancel_all();
}

ShownScene SceneScope::shown() const {
  return ShownScene(scenes_, *this);
}

SceneManager::SceneManager(const FrameClock& clock)
    : clock_(clock), root_(Group::create("scenes")), slide_transitions_(clock) {}

SceneManager::~SceneManager() = default;

void SceneManager::register_scene(const std::string& name, SceneBuilder builder) {
  builders_[name] = std::move(builder);
}

bool SceneManager::has_scene(const std::string& name) const {
  return builders_.count(name) > 0;
}

void SceneManager::go_to(const std::string& name, Slide slide) {
  pending_ = Request{name, slide};
}

const std::string& SceneManager::current_name() const {
  return current_ ? current_->name() : empty_;
}

std::optional<std::string> SceneManager::pending_name() const {
  if (!pending_) return std::nullopt;
  return pending_->name;
}

bool SceneManager::sliding() const {
  return outgoing_ != nullptr || slide_transitions_.count() > 0;
}

void SceneManager::at_rest(const std::function<void()>& deliver) {
  if (!current_) return deliver();
  Group& shown = current_->view();
  // A view caught at x = 120 is put at 0 for the delivery and back at 120 after it.
  float x = shown.x, y = shown.y;
  shown.x = shown.y = 0;
  deliver();
  shown.x = x;
  shown.y = y;
}

void SceneManager::step() {
  slide_transitions_.step();
  // The incoming screen's slide takes the outgoing picture away when it ends; a slide
  // that ended without it (its view taken out of the scene group) would leave the picture
  // on screen and the manager sliding for good.
  PX_DEBUG_CHECK(!outgoing_ || slide_transitions_.count() > 0,
                 "the outgoing picture is kept only while a slide runs");
}

namespace {

// Where a screen starts when it slides in from `slide`; the old one leaves the other way.
Vec2 entry_offset(Slide slide) {
  switch (slide) {
    case Slide::from_left:
      return {-kContentWidth, 0};
    case Slide::from_right:
      return {kContentWidth, 0};
    case Slide::from_top:
      return {0, -kContentHeight};
    case Slide::from_bottom:
      return {0, kContentHeight};
    case Slide::none:
      break;
  }
  return {0, 0};
}

}  // namespace

void SceneManager::apply_pending() {
  if (!pending_) return;
  Request request = std::move(*pending_);
  pending_.reset();

  // A slide still running is finished at once: only one picture ever leaves.
  slide_transitions_.cancel_all();
  if (outgoing_) root_->remove(outgoing_.get());
  outgoing_.reset();

  std::unique_ptr<SceneScope> old = std::move(current_);
  if (old) {
    old->stop();
    old->view().x = old->view().y = 0;
  }

  // One debug line per switch: whoever watches a running app sees where it is.
  log(LogCategory::scenes, LogPriority::debug, "scene: " + request.name);
  current_ = std::make_unique<SceneScope>(request.name, clock_, *this);
  if (auto it = builders_.find(request.name); it != builders_.end()) {
    auto build = it->second;  // a builder may register scenes
    build(*current_);
  }
  root_->insert(current_->view_ptr());
  switches_++;

  Vec2 offset = entry_offset(request.slide);
  if (old && request.slide != Slide::none) {
    outgoing_ = old->view_ptr();
    slide_transitions_.to(outgoing_, Props{.x = -offset.x, .y = -offset.y}, kSlideMs);
  } else if (old) {
    root_->remove(&old->view());
  }
  if (request.slide != Slide::none) {
    auto view = current_->view_ptr();
    view->x = offset.x;
    view->y = offset.y;
    slide_transitions_.to(view, Props{.x = 0.0f, .y = 0.0f}, kSlideMs, [this] {
      if (outgoing_) root_->remove(outgoing_.get());
      outgoing_.reset();
    });
  }
}

}  // namespace px
