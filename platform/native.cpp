#include "platform/native.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry.h"

namespace px {

namespace {

constexpr const char* kAlertFont = "helvetica neue";
constexpr float kBoxWidth = 540;
constexpr float kPadding = 30;
constexpr float kButtonHeight = 72;
constexpr int kSpinnerDots = 8;
constexpr int64_t kSpinnerStepMs = 100;
// The indicator looks like the app's own buttons: crayon-orange dots on a cream card with a
// dark orange rim, centred on the screen.
constexpr float kSpinnerCard = 112;
constexpr float kSpinnerRound = 26;
constexpr float kSpinnerDot = 26;
constexpr float kSpinnerRing = 32;
constexpr Color kSpinnerPaper{255, 250, 236, 255};
constexpr Color kSpinnerRim{199, 120, 0, 255};
constexpr Color kSpinnerInk{255, 140, 26, 255};
constexpr int kRoundSteps = 12;
constexpr const char* kSpinnerFont = "system bold";
constexpr float kPi = 3.14159265f;
constexpr Color kInk{0, 0, 0, 255};
constexpr Color kButtonInk{0, 122, 255, 255};

// Places a node by its top-left corner.
template <typename N>
std::shared_ptr<N> at_corner(std::shared_ptr<N> node, float left, float top) {
  node->anchorX = node->anchorY = 0;
  node->x = left;
  node->y = top;
  return node;
}

TextStyle alert_text(float size, Color color, TextMode mode, float wrap_width = 0) {
  TextStyle s;
  s.font = kAlertFont;
  s.size = size;
  s.color = color;
  s.mode = mode;
  s.align = TextAlign::center;
  s.wrap_width = wrap_width;
  return s;
}

// A square with round corners of the given radius, laid as nested rectangles: each is wider
// and lower than the one before, so that together they leave no seam. Only for opaque colours,
// where the overlaps do not show.
std::shared_ptr<Group> rounded_card(NodeFactory& factory, float side, float radius, Color color) {
  auto card = factory.group();
  for (int k = 0; k <= kRoundSteps; k++) {
    // A point of the corner's quarter circle: so far in from the sides, so far from the ends.
    const float dy = radius * (1 - static_cast<float>(k) / kRoundSteps);
    const float inset = radius - std::sqrt(radius * radius - (radius - dy) * (radius - dy));
    auto rect = factory.rect(std::round(side - 2 * inset), std::round(side - 2 * dy), color);
    card->insert(rect);
  }
  return card;
}

// A round dot: a filled circle of the font, smooth at every scale and evenly faded.
std::shared_ptr<Text> spinner_dot(NodeFactory& factory) {
  TextStyle style;
  style.font = kSpinnerFont;
  style.size = kSpinnerDot;
  style.color = kSpinnerInk;
  return factory.text("\u25CF", style);
}

}  // namespace

Native::Native(NodeFactory& factory) : factory_(factory), overlay_(Group::create("overlay")) {}

void Native::show_alert(Alert alert, std::function<void(int)> on_dismiss) {
  alerts_.emplace_back(std::move(alert), std::move(on_dismiss));
  if (alerts_.size() == 1) rebuild();
}

const Alert* Native::open_alert() const {
  return alerts_.empty() ? nullptr : &alerts_.front().first;
}

bool Native::press_alert_button(int index) {
  if (alerts_.empty()) return false;
  if (index < 1 || index > static_cast<int>(alerts_.front().first.buttons.size())) return false;
  auto on_dismiss = std::move(alerts_.front().second);
  alerts_.pop_front();
  rebuild();
  // After the rebuild, so an alert shown by the callback queues behind the next one.
  if (on_dismiss) on_dismiss(index);
  return true;
}

void Native::set_activity_indicator(bool on) {
  if (on == activity_) return;
  activity_ = on;
  rebuild();
}

void Native::open_url(const std::string& url) {
  if (open_url_handler) open_url_handler(url);
}

Group& Native::overlay() {
  return *overlay_;
}

void Native::step(int64_t now_ms) {
  if (!spinner_) return;
  const auto* dots = spinner_->child_list();
  if (!dots) return;
  // No rotation in the display list: the dots fade in turn, which reads as a spin.
  int lead = static_cast<int>((now_ms / kSpinnerStepMs) % kSpinnerDots);
  for (int i = 0; i < kSpinnerDots && i < static_cast<int>(dots->size()); i++) {
    int behind = (lead - i + kSpinnerDots) % kSpinnerDots;
    (*dots)[static_cast<size_t>(i)]->alpha = 1.0f - static_cast<float>(behind) / kSpinnerDots;
  }
}

void Native::rebuild() {
  overlay_->clear();
  spinner_.reset();
  if (activity_) build_spinner();
  if (!alerts_.empty()) build_alert(alerts_.front().first);
}

void Native::build_spinner() {
  auto spinner = factory_.group("activity_indicator");
  spinner->x = kContentWidth / 2;
  spinner->y = kContentHeight / 2;
  spinner->insert(rounded_card(factory_, kSpinnerCard + 8, kSpinnerRound + 4, kSpinnerRim));
  spinner->insert(rounded_card(factory_, kSpinnerCard, kSpinnerRound, kSpinnerPaper));
  auto dots = factory_.group("dots");
  for (int i = 0; i < kSpinnerDots; i++) {
    const float angle = 2 * kPi * static_cast<float>(i) / kSpinnerDots;
    auto dot = spinner_dot(factory_);
    dot->x = std::round(kSpinnerRing * std::sin(angle));
    dot->y = std::round(-kSpinnerRing * std::cos(angle));
    dots->insert(dot);
  }
  spinner->insert(dots);
  overlay_->insert(spinner);
  spinner_ = dots;
}

void Native::build_alert(const Alert& alert) {
  auto veil = at_corner(factory_.rect(kContentWidth, kContentHeight, Color{0, 0, 0, 255}), 0, 0);
  veil->name = "alert_veil";
  veil->alpha = 0.4f;
  overlay_->insert(veil);

  float inner = kBoxWidth - 2 * kPadding;
  auto title = factory_.text(alert.title, alert_text(30, kInk, TextMode::single_line));
  title->name = "alert_title";
  auto message = factory_.text(alert.message, alert_text(24, kInk, TextMode::wrapped, inner));
  message->name = "alert_message";
  float height = kPadding + title->height + kPadding / 2 + message->height + kPadding;
  if (!alert.buttons.empty()) height += kButtonHeight;

  float left = (kContentWidth - kBoxWidth) / 2, top = (kContentHeight - height) / 2;
  auto box = at_corner(factory_.rect(kBoxWidth, height, Color{255, 255, 255, 255}), left, top);
  box->name = "alert_box";
  overlay_->insert(box);
  title->x = kContentWidth / 2;
  title->anchorY = 0;
  title->y = top + kPadding;
  overlay_->insert(title);
  message->x = kContentWidth / 2;
  message->anchorY = 0;
  message->y = title->y + title->height + kPadding / 2;
  overlay_->insert(message);

  if (alert.buttons.empty()) return;
  float button_top = top + height - kButtonHeight;
  float button_width = kBoxWidth / static_cast<float>(alert.buttons.size());
  auto rule = at_corner(factory_.rect(kBoxWidth, 1, Color{200, 200, 200, 255}), left, button_top);
  overlay_->insert(rule);
  for (size_t i = 0; i < alert.buttons.size(); i++) {
    float button_left = left + button_width * static_cast<float>(i);
    auto area = at_corner(factory_.rect(button_width, kButtonHeight, Color{255, 255, 255, 255}),
                          button_left, button_top + 1);
    area->name = "alert_button_" + std::to_string(i + 1);
    int index = static_cast<int>(i) + 1;
    area->on_tap = [this, index] { return press_alert_button(index); };
    overlay_->insert(area);
    auto caption =
        factory_.text(alert.buttons[i], alert_text(26, kButtonInk, TextMode::single_line));
    caption->x = button_left + button_width / 2;
    caption->y = button_top + kButtonHeight / 2;
    overlay_->insert(caption);
  }
}

}  // namespace px
