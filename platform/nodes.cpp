/*
 * Draws the leaf nodes, runs scrolling and button presses, and builds nodes with their sizes
 * filled in. A ScrollView feeds its offset into child_transform, which both drawing and the upward
 * walks of Node use, so rows are drawn and measured at the same place. A Button's touch handler
 * sets pressed_, which drawing and image_label then read to pick the picture. NodeFactory gives
 * leaves their width and height from the request or from the metrics, and local_box, on which
 * drawing, bounds and hits rest, depends on those two fields.
 */
#include "platform/nodes.h"

#include <algorithm>

namespace px {

void Image::draw_self(Canvas& canvas, const Transform& to_screen, float a) const {
  canvas.draw_image(file, to_screen.apply(local_box()), a);
}

void Text::draw_self(Canvas& canvas, const Transform& to_screen, float a) const {
  canvas.draw_text(style, text, to_screen.apply(local_box()), to_screen.sx, to_screen.sy, a);
}

void RectNode::draw_self(Canvas& canvas, const Transform& to_screen, float a) const {
  canvas.fill_rect(to_screen.apply(local_box()), color, a);
}

ScrollView::ScrollView() : content_(Group::create("content")) {
  content_->host_ = this;
  // child_list hands out a pointer to a vector, so this one-element list has to live as long as
  // the view.
  as_list_.push_back(content_);
}

ScrollView::~ScrollView() {
  // Someone else may still hold the content group; without this its container() would lead to a
  // dead view.
  content_->host_ = nullptr;
}

void ScrollView::scroll_to(float offset) {
  const float before = scroll_y_;
  scroll_y_ = std::clamp(offset, 0.0f, max_scroll());
  // Only a real change is reported: scroll_to(-20) at the top clamps to 0 and calls nothing.
  if (scroll_y_ != before && on_scroll) {
    auto scrolled = on_scroll;  // it may replace itself
    scrolled();
  }
}

float ScrollView::max_scroll() const {
  // Content 920 high in a viewport of 480 scrolls by at most 440; content that fits gives 0, which
  // keeps the clamp range in scroll_to valid.
  return std::max(0.0f, content_height() - height);
}

float ScrollView::content_height() const {
  float lowest = 0;
  // The identity frame gives each child's bounds in content units, so the result does not depend
  // on the current offset.
  for (const auto& child : content_->children())
    lowest = std::max(lowest, child->bounds_in(Transform{}).bottom());
  return lowest + bottom_padding;
}

Transform ScrollView::child_transform() const {
  // With height 400, anchorY 0.5 and an offset of 30, y moves by -230: content at y 30 lands on
  // -200, the viewport's top edge.
  return {1, 1, -anchorX * width, -anchorY * height - scroll_y_};
}

Box ScrollView::bounds_in(const Transform& to_frame) const {
  // Rows are left out, so those scrolled out of sight do not widen the bounds of a group holding
  // this view.
  return to_frame.then_inner(local_transform()).apply(local_box());
}

void ScrollView::draw(Canvas& canvas, const Transform& parent_to_screen, float parent_alpha) const {
  float a = parent_alpha * alpha;
  if (!isVisible || a <= 0) return;
  Transform local = parent_to_screen.then_inner(local_transform());
  // Push and pop must stay paired, which is why the early return comes before the push.
  canvas.push_clip(local.apply(local_box()));
  content_->draw(canvas, local.then_inner(child_transform()), a);
  canvas.pop_clip();
}

const std::vector<std::shared_ptr<Node>>* ScrollView::child_list() const {
  return &as_list_;
}

Button::Button() {
  // The pressed look follows the finger: it shows while the finger is inside, and a
  // finger that leaves and lifts outside releases nothing.
  on_touch = [this](const TouchEvent& e) {
    // Worked out afresh for each event, so a button hidden or moved away under the finger releases
    // nothing.
    bool inside = world_visible() && world_bounds().contains(e.pos);
    switch (e.phase) {
      case TouchPhase::began:
        pressed_ = true;
        if (on_press) {
          // Runs a copy, since the handler may assign on_press and so destroy the function being
          // run.
          auto press = on_press;
          press();
        }
        return true;
      case TouchPhase::moved:
        pressed_ = inside;
        return true;
      case TouchPhase::ended:
        // Cleared before the handler runs, so on_release already sees is_pressed() as false.
        pressed_ = false;
        if (inside && on_release) {
          auto release = on_release;
          release();
        }
        return true;
      case TouchPhase::cancelled:
        pressed_ = false;
        return true;
    }
    return true;
  };
}

void Button::draw(Canvas& canvas, const Transform& parent_to_screen, float parent_alpha) const {
  float a = parent_alpha * alpha;
  if (!isVisible || a <= 0) return;
  Transform local = parent_to_screen.then_inner(local_transform());
  Box box = local.apply(local_box());
  // Without a pressed picture a held button keeps its normal one. Pictures and label are drawn
  // into the button's box; their own position, size and scale play no part here.
  const auto& picture = pressed_ && pressed ? pressed : normal;
  if (picture && picture->isVisible) canvas.draw_image(picture->file, box, a * picture->alpha);
  if (label && label->isVisible)
    canvas.draw_text(label->style, label->text, box, local.sx, local.sy, a * label->alpha);
}

std::optional<std::string> Button::image_label() const {
  const auto& picture = pressed_ && pressed ? pressed : normal;
  if (!picture) return std::nullopt;
  return picture->label;
}

std::optional<std::string> Button::text_label() const {
  if (!label) return std::nullopt;
  return label->text;
}

std::shared_ptr<Group> NodeFactory::group(std::string name) {
  return Group::create(std::move(name));
}

std::shared_ptr<Image> NodeFactory::image(const ImageSpec& look) {
  auto file = files_.resolve(look.root, look.path);
  Size own;
  // The order matters: `file` is tested before it is used, and image_size fills `own` for the
  // fallback below.
  if (!file || look.path.empty() || !metrics_.image_size(file->string(), own)) return nullptr;
  auto node = std::make_shared<Image>();
  node->file = file->string();
  node->label = look.path;
  // Each side falls back by itself: asking for w 50 of a 200x100 picture gives 50x100, not a
  // scaled 50x25.
  node->width = look.w > 0 ? look.w : own.w;
  node->height = look.h > 0 ? look.h : own.h;
  return node;
}

std::shared_ptr<Text> NodeFactory::text(const std::string& text, const TextStyle& style) {
  auto node = std::make_shared<Text>();
  // The style must be in place first, because set_text measures with it.
  node->style = style;
  set_text(*node, text);
  return node;
}

void NodeFactory::set_text(Text& node, const std::string& text) {
  node.text = text;
  Size size = metrics_.measure_text(node.style, text);
  // Wrapped text takes its width from the style whatever the text; its height is measured only
  // when the style sets none.
  if (node.style.mode == TextMode::wrapped) {
    node.width = node.style.wrap_width;
    node.height = node.style.wrap_height > 0 ? node.style.wrap_height : size.h;
  } else {
    node.width = size.w;
    node.height = size.h;
  }
}

std::shared_ptr<RectNode> NodeFactory::rect(float w, float h, Color color) {
  auto node = std::make_shared<RectNode>();
  node->width = w;
  node->height = h;
  node->color = color;
  return node;
}

std::shared_ptr<ScrollView> NodeFactory::scroll_view(float w, float h, float bottom_padding) {
  auto node = std::make_shared<ScrollView>();
  node->width = w;
  node->height = h;
  node->bottom_padding = bottom_padding;
  return node;
}

std::shared_ptr<Button> NodeFactory::button(const ButtonSpec& look) {
  auto node = std::make_shared<Button>();
  ImageSpec normal = look.normal;
  normal.w = look.w > 0 ? look.w : normal.w;
  normal.h = look.h > 0 ? look.h : normal.h;
  node->normal = image(normal);
  if (look.pressed.path.empty()) {
    // Both looks share one Image here, so a change made through either shows in both.
    node->pressed = node->normal;
  } else {
    ImageSpec pressed = look.pressed;
    pressed.w = normal.w > 0 ? normal.w : pressed.w;
    pressed.h = normal.h > 0 ? normal.h : pressed.h;
    node->pressed = image(pressed);
  }
  // A side not asked for comes from the normal picture, else the pressed one, else 0: with no
  // normal picture and a pressed one 80 wide, the button is 80 wide.
  const auto& sized = node->normal ? node->normal : node->pressed;
  node->width = look.w > 0 ? look.w : (sized ? sized->width : 0);
  node->height = look.h > 0 ? look.h : (sized ? sized->height : 0);
  if (!look.label.empty()) node->label = text(look.label, look.label_style);
  return node;
}

std::function<bool(Vec2)> NodeFactory::shown_shape(const Image& image) {
  // The extra pointer level lets all copies of the returned function share one mask, filled on
  // first use. A mask that was not available is asked for again at the next touch. The metrics are
  // held by reference and must outlive the function.
  auto mask = std::make_shared<std::shared_ptr<const AlphaMask>>();
  return [&metrics = metrics_, file = image.file, box = image.local_box(), mask](Vec2 p) {
    if (!*mask) *mask = metrics.image_alpha(file);
    // The size tests come before the divisions. In a box from -50 with width 100, x 25 becomes the
    // fraction 0.75.
    return *mask && box.w > 0 && box.h > 0 &&
           (*mask)->shown_at((p.x - box.x) / box.w, (p.y - box.y) / box.h);
  };
}

}  // namespace px
