#pragma once
// The display list: a tree of nodes drawn in child order, bottom to top.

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

  Group* parent() const { return parent_; }
  void remove_self();  // detaches from the parent; transitions on it end with it

  // The transform from this node's local units to its parent's.
  Transform local_transform() const;
  // The transform from local units to content units, through every ancestor.
  Transform world_transform() const;
  // The node's own box in local units (top-left at minus anchor times size).
  Box local_box() const { return {-anchorX * width, -anchorY * height, width, height}; }
  // Bounds in content units after every transform (groups: union of children).
  virtual Box world_bounds() const;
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
  virtual void draw_self(Canvas& canvas, const Transform& to_screen, float alpha) const {}
  virtual Transform child_transform() const { return {}; }  // scroll offset etc.

 private:
  friend class Group;
  Group* parent_ = nullptr;
};

class Group : public Node {
 public:
  Group() { anchorX = anchorY = 0; }
  static std::shared_ptr<Group> create(std::string name = "");

  void insert(std::shared_ptr<Node> child);  // on top
  void insert_at(size_t index, std::shared_ptr<Node> child);
  void remove(Node* child);
  void clear();
  const std::vector<std::shared_ptr<Node>>& children() const { return children_; }

  Box world_bounds() const override;
  void draw(Canvas& canvas, const Transform& parent_to_screen, float parent_alpha) const override;
  const char* type_name() const override { return "group"; }
  const std::vector<std::shared_ptr<Node>>* child_list() const override { return &children_; }

 private:
  std::vector<std::shared_ptr<Node>> children_;
};

}  // namespace px
