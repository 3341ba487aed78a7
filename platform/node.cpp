/*
 * Works out where nodes land and how strongly they show, and keeps the links between groups and
 * their children. Drawing carries the transform and alpha down the tree, while the world queries
 * walk up through container(); both combine each container's local transform with its child
 * transform, so a change to one path needs the same change in the other. A group owns its children
 * by shared pointer and each child points back with a raw parent_, which insert_at, remove and
 * clear keep in step with the list.
 */
#include "platform/node.h"

#include <algorithm>

namespace px {

namespace {

// Negative scales flip a box; bounds are always given with a positive extent.
Box normalized(Box b) {
  if (b.w < 0) {
    // x 10 with w -4 becomes x 6 with w 4: the same span, named from its left edge.
    b.x += b.w;
    b.w = -b.w;
  }
  if (b.h < 0) {
    b.y += b.h;
    b.h = -b.h;
  }
  return b;
}

Box unite(const Box& a, const Box& b) {
  float l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  float r = std::max(a.right(), b.right()), btm = std::max(a.bottom(), b.bottom());
  return {l, t, r - l, btm - t};
}

}  // namespace

void Node::remove_self() {
  if (parent_) parent_->remove(this);
}

// A scroll view's content group has no parent_, only host_, so upward walks go on through the view
// instead of stopping there.
Node* Node::container() const {
  return parent_ ? static_cast<Node*>(parent_) : host_;
}

Transform Node::local_transform() const {
  return {xScale, yScale, x, y};
}

Transform Node::container_transform() const {
  Transform t;
  // Each container goes around what is gathered so far. A group at x 10, scale 2, inside one at x
  // 100, scale 1, takes a child's 3 to 16 and then to 116.
  for (const Node* up = container(); up; up = up->container())
    t = up->local_transform().then_inner(up->child_transform()).then_inner(t);
  return t;
}

Transform Node::world_transform() const {
  return container_transform().then_inner(local_transform());
}

Box Node::world_bounds() const {
  return bounds_in(container_transform());
}

Box Node::bounds_in(const Transform& to_frame) const {
  return normalized(to_frame.then_inner(local_transform()).apply(local_box()));
}

float Node::world_alpha() const {
  float a = alpha;
  for (const Node* up = container(); up; up = up->container()) a *= up->alpha;
  return a;
}

bool Node::world_visible() const {
  for (const Node* n = this; n; n = n->container())
    if (!n->isVisible) return false;
  return true;
}

void Node::draw(Canvas& canvas, const Transform& parent_to_screen, float parent_alpha) const {
  float a = parent_alpha * alpha;
  if (!isVisible || a <= 0) return;
  draw_self(canvas, parent_to_screen.then_inner(local_transform()), a);
}

std::shared_ptr<Group> Group::create(std::string name) {
  auto g = std::make_shared<Group>();
  g->name = std::move(name);
  return g;
}

Group::~Group() {
  clear();
}

void Group::insert(std::shared_ptr<Node> child) {
  insert_at(children_.size(), std::move(child));
}

void Group::insert_at(size_t index, std::shared_ptr<Node> child) {
  if (!child || child.get() == this) return;
  if (child->parent_) child->parent_->remove(child.get());
  child->parent_ = this;
  // Clamped only after the removal above, which may have shortened this same list: moving the
  // first of three children to index 3 leaves two, so it goes in at 2, the end.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

void Group::remove(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const std::shared_ptr<Node>& c) { return c.get() == child; });
  if (it == children_.end()) return;
  // Keep the node alive until it is fully detached: the caller may hold the last reference.
  std::shared_ptr<Node> keep = std::move(*it);
  children_.erase(it);
  keep->parent_ = nullptr;
  keep->removals_++;
}

void Group::clear() {
  std::vector<std::shared_ptr<Node>> old;
  // The list is empty before any child is let go; nodes held nowhere else die with `old`, already
  // detached.
  old.swap(children_);
  for (auto& c : old) {
    c->parent_ = nullptr;
    c->removals_++;
  }
}

Box Group::bounds_in(const Transform& to_frame) const {
  Transform inner = to_frame.then_inner(local_transform()).then_inner(child_transform());
  // An empty group still counts as a point at its origin, so it can stretch the bounds of the
  // group around it.
  if (children_.empty()) {
    Vec2 origin = inner.apply(Vec2{0, 0});
    return {origin.x, origin.y, 0, 0};
  }
  Box all = children_.front()->bounds_in(inner);
  for (size_t i = 1; i < children_.size(); i++) all = unite(all, children_[i]->bounds_in(inner));
  return all;
}

void Group::draw(Canvas& canvas, const Transform& parent_to_screen, float parent_alpha) const {
  float a = parent_alpha * alpha;
  if (!isVisible || a <= 0) return;
  Transform inner = parent_to_screen.then_inner(local_transform()).then_inner(child_transform());
  for (const auto& c : children_) c->draw(canvas, inner, a);
}

}  // namespace px
