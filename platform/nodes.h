#pragma once
// The leaf nodes of the display list and the factory that makes them. Screens make
// every node through a NodeFactory so that pictures are looked up in the right folder.

#include <functional>
#include <memory>
#include <string>

#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/node.h"
#include "platform/text_style.h"

namespace px {

class Image : public Node {
 public:
  std::string file;   // full path on disk
  std::string label;  // the path as the screen asked for it, e.g. "index_option2/10.jpg"
  const char* type_name() const override { return "image"; }
  std::optional<std::string> image_label() const override { return label; }

 protected:
  void draw_self(Canvas& canvas, const Transform& to_screen, float opacity) const override;
};

class Text : public Node {
 public:
  TextStyle style;
  std::string text;
  const char* type_name() const override { return "text"; }
  std::optional<std::string> text_label() const override { return text; }

 protected:
  void draw_self(Canvas& canvas, const Transform& to_screen, float opacity) const override;
};

class RectNode : public Node {
 public:
  Color color{255, 255, 255, 255};
  const char* type_name() const override { return "rect"; }

 protected:
  void draw_self(Canvas& canvas, const Transform& to_screen, float opacity) const override;
};

// A vertically scrolling, clipped view. Its box is the viewport (placed like a leaf
// by x, y and its anchor); content() holds the rows in content coordinates, origin
// at the viewport's top-left. A vertical drag scrolls it, even when it starts on a
// child that takes taps; horizontal movement never moves it.
class ScrollView : public Node {
 public:
  ScrollView();
  ~ScrollView() override;
  Group& content() { return *content_; }
  float bottom_padding = 0;  // free space below the last child
  float scroll_y() const { return scroll_y_; }
  void scroll_to(float offset);  // clamped to [0, max_scroll()]
  // Called after the offset changed, for a list that makes only the rows in reach.
  std::function<void()> on_scroll;
  float max_scroll() const;
  float content_height() const;

  void draw(Canvas& canvas, const Transform& parent_to_screen, float parent_alpha) const override;
  Box bounds_in(const Transform& to_frame) const override;  // the viewport
  Transform child_transform() const override;
  const char* type_name() const override { return "scroll"; }
  const std::vector<std::shared_ptr<Node>>* child_list() const override;

 private:
  std::shared_ptr<Group> content_;
  float scroll_y_ = 0;
  std::vector<std::shared_ptr<Node>> as_list_;
};

// A push button: shows `pressed` while a finger is down on it and `normal` otherwise.
// on_press fires on touch-down, on_release only when the finger lifts inside it.
class Button : public Node {
 public:
  std::shared_ptr<Image> normal, pressed;  // either may be missing
  std::shared_ptr<Text> label;             // optional caption, centred
  std::function<void()> on_press, on_release;
  bool is_pressed() const { return pressed_; }

  Button();
  void draw(Canvas& canvas, const Transform& parent_to_screen, float parent_alpha) const override;
  const char* type_name() const override { return "button"; }
  std::optional<std::string> image_label() const override;
  std::optional<std::string> text_label() const override;

 private:
  bool pressed_ = false;
};

struct ImageSpec {
  Root root = Root::resources;
  std::string path;    // relative to the root
  float w = 0, h = 0;  // 0 = the picture's own size
};

struct ButtonSpec {
  ImageSpec normal;
  ImageSpec pressed;  // empty path = the normal picture
  float w = 0, h = 0;
  std::string label;
  TextStyle label_style;
};

class NodeFactory {
 public:
  NodeFactory(Files& files, Metrics& metrics) : files_(files), metrics_(metrics) {}

  std::shared_ptr<Group> group(std::string name = "");
  // A missing or unreadable picture yields no node (nullptr) and no error.
  std::shared_ptr<Image> image(const ImageSpec& look);
  std::shared_ptr<Image> image(const std::string& resource_path, float w = 0, float h = 0) {
    return image(ImageSpec{Root::resources, resource_path, w, h});
  }
  // Single-line and embossed text size themselves; wrapped text takes the style's box.
  std::shared_ptr<Text> text(const std::string& text, const TextStyle& style);
  // Changes the text and sizes the node again as text() would.
  void set_text(Text& node, const std::string& text);
  std::shared_ptr<RectNode> rect(float w, float h, Color color);
  std::shared_ptr<ScrollView> scroll_view(float w, float h, float bottom_padding);
  // Never null: a button whose pictures are missing still takes touches in its box.
  std::shared_ptr<Button> button(const ButtonSpec& look);
  // A hit shape for `image` as sized now: where its picture shows (Metrics::image_alpha),
  // so that its clear parts let touches through. Read when a touch first asks; a picture
  // not at hand shows nowhere.
  std::function<bool(Vec2)> shown_shape(const Image& image);

  Files& files() { return files_; }
  Metrics& metrics() { return metrics_; }

 private:
  Files& files_;
  Metrics& metrics_;
};

}  // namespace px
