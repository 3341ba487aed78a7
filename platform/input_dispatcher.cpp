#include "platform/input_dispatcher.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/nodes.h"

namespace px {

namespace {

bool has_handler(const Node& n) {
  return bool(n.on_touch) || bool(n.on_tap);
}

bool within_shape(const Node& n, const Transform& to_screen, Vec2 p) {
  if (!n.hit_shape) return true;
  const Transform to_local = to_screen.then_inner(n.local_transform());
  return to_local.sx != 0 && to_local.sy != 0 && n.hit_shape(to_local.invert(p));
}

// Every shown node under `p`, topmost first: a node's children (drawn over it) come
// before it. Invisible and fully transparent nodes hide their whole subtree; a scroll
// view's content counts only inside its viewport.
void collect(const std::shared_ptr<Node>& n, const Transform& to_screen, std::optional<Box> clip,
             Vec2 p, std::vector<std::shared_ptr<Node>>& out) {
  if (!n->isVisible || n->alpha <= 0) return;
  std::optional<Box> inner_clip = clip;
  if (dynamic_cast<const ScrollView*>(n.get())) {
    Box view = n->bounds_in(to_screen);
    inner_clip = clip ? clip->intersect(view) : view;
  }
  if (const auto* kids = n->child_list(); kids && (!inner_clip || inner_clip->contains(p))) {
    Transform inner = to_screen.then_inner(n->local_transform()).then_inner(n->child_transform());
    for (auto it = kids->rbegin(); it != kids->rend(); ++it)
      collect(*it, inner, inner_clip, p, out);
  }
  if ((!clip || clip->contains(p)) && n->bounds_in(to_screen).contains(p) &&
      within_shape(*n, to_screen, p))
    out.push_back(n);
}

std::vector<std::shared_ptr<Node>> nodes_under(Vec2 p, const std::vector<Group*>& layers) {
  std::vector<std::shared_ptr<Node>> out;
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    Group* layer = *it;
    if (!layer || !layer->world_visible() || layer->world_alpha() <= 0) continue;
    if (auto self = layer->weak_from_this().lock())
      collect(self, layer->container_transform(), std::nullopt, p, out);
  }
  return out;
}

// Still hanging in one of the layers (a handler may have removed it). A layer may
// itself hang in a larger tree (a screen among the scenes).
bool attached(const Node& n, const std::vector<Group*>& layers) {
  for (const Node* up = &n; up; up = up->container())
    if (std::find(layers.begin(), layers.end(), up) != layers.end()) return true;
  return false;
}

bool inside_of(const Node& n, const Node& ancestor) {
  for (const Node* up = n.container(); up; up = up->container())
    if (up == &ancestor) return true;
  return false;
}

// The scroll view a vertical drag from here would move: the topmost one under the
// point, unless a node above it outside the view takes the touch itself.
std::shared_ptr<Node> scroll_view_under(const std::vector<std::shared_ptr<Node>>& under) {
  auto view = std::find_if(under.begin(), under.end(), [](const std::shared_ptr<Node>& n) {
    return dynamic_cast<const ScrollView*>(n.get()) != nullptr;
  });
  if (view == under.end()) return nullptr;
  for (auto it = under.begin(); it != view; ++it)
    if (has_handler(**it) && !inside_of(**it, **view)) return nullptr;
  return *view;
}

bool send(const std::shared_ptr<Node>& n, const TouchEvent& e) {
  if (!n || !n->on_touch) return false;
  auto handler = n->on_touch;  // the handler may replace itself or drop its node
  return handler(e);
}

}  // namespace

std::vector<std::shared_ptr<Node>> InputDispatcher::hit_test(Vec2 point,
                                                             const std::vector<Group*>& layers) {
  auto under = nodes_under(point, layers);
  std::erase_if(under, [](const std::shared_ptr<Node>& n) { return !has_handler(*n); });
  return under;
}

void InputDispatcher::reset() {
  focus_.reset();
  tap_candidates_.clear();
  active_ = false;
  scrolling_ = false;
  sideways_ = false;
  scroll_view_.reset();
  scroll_start_ = 0;
}

void InputDispatcher::dispatch(const TouchEvent& event, const std::vector<Group*>& layers) {
  switch (event.phase) {
    case TouchPhase::began:
      begin(event, layers);
      break;
    case TouchPhase::moved:
      move(event);
      break;
    case TouchPhase::ended:
    case TouchPhase::cancelled:
      finish(event, layers);
      break;
  }
}

void InputDispatcher::begin(TouchEvent e, const std::vector<Group*>& layers) {
  if (active_ && e.id != touch_id_) return;
  if (active_) {
    // The same finger down again before its lift arrived: the old touch is lost, so say so.
    TouchEvent lost = e;
    lost.phase = TouchPhase::cancelled;
    lost.start = down_;
    auto old = focus_.lock();
    reset();
    send(old, lost);
  }
  active_ = true;
  touch_id_ = e.id;
  down_ = e.pos;
  e.start = e.pos;

  auto under = nodes_under(e.pos, layers);
  for (const auto& n : under)
    if (n->on_tap) tap_candidates_.push_back(n);
  scroll_view_ = scroll_view_under(under);

  for (const auto& n : under) {
    if (!n->on_touch || !attached(*n, layers)) continue;
    if (send(n, e)) {
      focus_ = n;
      break;
    }
  }
}

void InputDispatcher::move(TouchEvent e) {
  if (!active_ || e.id != touch_id_) return;
  e.start = down_;
  float dx = e.pos.x - down_.x, dy = e.pos.y - down_.y;
  auto view = std::dynamic_pointer_cast<ScrollView>(scroll_view_.lock());
  if (scrolling_) {
    if (view) view->scroll_to(scroll_start_ - dy);
    return;
  }
  if (view && !sideways_) {
    if (std::abs(dx) > kScrollSlop && std::abs(dx) >= std::abs(dy)) {
      sideways_ = true;
    } else if (std::abs(dy) > kScrollSlop) {
      scrolling_ = true;
      scroll_start_ = view->scroll_y();
      tap_candidates_.clear();
      auto child = focus_.lock();
      focus_.reset();
      TouchEvent handed = e;
      handed.phase = TouchPhase::cancelled;
      send(child, handed);
      view->scroll_to(scroll_start_ - dy);
      return;
    }
  }
  send(focus_.lock(), e);
}

void InputDispatcher::finish(TouchEvent e, const std::vector<Group*>& layers) {
  if (!active_ || e.id != touch_id_) return;
  e.start = down_;
  Vec2 down = down_;
  bool scrolled = scrolling_;
  auto focus = focus_.lock();
  auto candidates = std::move(tap_candidates_);
  reset();
  if (scrolled) return;
  send(focus, e);

  bool is_tap =
      e.phase == TouchPhase::ended && std::hypot(e.pos.x - down.x, e.pos.y - down.y) <= kTapSlop;
  if (!is_tap) return;
  auto under_lift = nodes_under(e.pos, layers);
  for (const auto& weak : candidates) {
    auto n = weak.lock();
    if (!n || !n->on_tap || !attached(*n, layers)) continue;
    if (std::find(under_lift.begin(), under_lift.end(), n) == under_lift.end()) continue;
    auto handler = n->on_tap;
    if (handler()) break;
  }
}

}  // namespace px
