#pragma once
// The display list: a tree of nodes drawn in child order, bottom to top.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/geometry.h"
#include "platform/touch.h"

namespace px {

class Group;

class Node : public std::enable_shared_from_this<Node> {
 public:
  virtual ~Node() = default;

  std::string name;  // for tests and the driver's tree
  float x = 0, y = 0;
  float xScale = 1, yScale = 1;
  // Which point of the node's box sits at (x, y), as fractions of its size;
  // scaling happens about that point. Groups ignore it (their origin is the point).
  float anchorX = 0.5f, anchorY = 0.5f;
  float alpha = 1;
  bool isVisible = true;
  float width = 0, height = 0;  // unscaled size; 0 for groups

  // A node takes touches when it has a handler. on_touch returning true claims the
  // touch (the node keeps it until it ends); on_tap returning false lets the tap
  // through to the node beneath.
  std::function<bool(const TouchEvent&)> on_touch;
  std::function<bool()> on_tap;
  // Where in its box the node is hit, given a point in its local units; empty: all of
  // its box. A point outside the shape reaches the nodes beneath.
  std::function<bool(Vec2)> hit_shape;

  Group* parent() const { return parent_; }
  void remove_self();  // detaches from the parent; transitions on it end with it
  // Counts the times the node was taken out of a group; transitions started before a
  // removal end with it.
  uint64_t removals() const { return removals_; }
  // The node this one is drawn inside: its group, or the scroll view holding its content.
  Node* container() const;

  // The transform from this node's local units to its parent's.
  Transform local_transform() const;
  // The transform from local units to content units, through every ancestor.
  Transform world_transform() const;
  // The transform from the container's child units to content units.
  Transform container_transform() const;
  // From the units of this node's children to its local units (a scroll offset etc.).
  virtual Transform child_transform() const { return {}; }
  // The node's own box in local units (top-left at minus anchor times size).
  Box local_box() const { return {-anchorX * width, -anchorY * height, width, height}; }
  // Bounds in content units after every transform (groups: union of children).
  virtual Box world_bounds() const;
  // Bounds after `to_frame`, the transform from the container's child units to some
  // frame (content units for world_bounds, a scroll view's content for its height).
  virtual Box bounds_in(const Transform& to_frame) const;
  // Product of this node's and its ancestors' alpha.
  float world_alpha() const;
  // Visible all the way up to the root.
  bool world_visible() const;

  virtual void draw(Canvas& canvas, const Transform& parent_to_screen, float parent_alpha) const;

  // For the driver's tree: "group", "image", "text", "rect", "scroll", "button".
  virtual const char* type_name() const = 0;
  virtual std::optional<std::string> image_label() const { return std::nullopt; }
  virtual std::optional<std::string> text_label() const { return std::nullopt; }
  virtual const std::vector<std::shared_ptr<Node>>* child_list() const { return nullptr; }

 protected:
  virtual void draw_self(Canvas& canvas, const Transform& to_screen, float opacity) const {}

 private:
  friend class Group;
  friend class ScrollView;
  Group* parent_ = nullptr;
  Node* host_ = nullptr;  // the scroll view whose content group this is
  uint64_t removals_ = 0;
};

class Group : public Node {
 public:
  Group() { anchorX = anchorY = 0; }
  // A child may outlive its group (a screen holds on to it): it is left parentless, so
  // that nothing reaches the dead group through it.
  ~Group() override;
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;
  static std::shared_ptr<Group> create(std::string name = "");

  void insert(std::shared_ptr<Node> child);  // on top
  void insert_at(size_t index, std::shared_ptr<Node> child);
  void remove(Node* child);
  void clear();
  const std::vector<std::shared_ptr<Node>>& children() const { return children_; }

  Box bounds_in(const Transform& to_frame) const override;
  void draw(Canvas& canvas, const Transform& parent_to_screen, float parent_alpha) const override;
  const char* type_name() const override { return "group"; }
  const std::vector<std::shared_ptr<Node>>* child_list() const override { return &children_; }

 private:
  std::vector<std::shared_ptr<Node>> children_;
};

}  // namespace px
