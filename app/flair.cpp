/*
 * Builds a scene with a wall of twelve pictures, four of which take turns growing while an
 * artist's picture and name appear. flair creates the nodes and sets a timer for the first step;
 * from then on start_step schedules end_step, and end_step starts the next step, round and round.
 * The callbacks share one Intro, which holds the nodes by step index, and keep the scene by
 * reference, so the scene must outlive its timers and transitions.
 */
#include "app/flair.h"

#include <array>
#include <memory>
#include <string>

namespace pondrix {

namespace {

// The wall: twelve children's pictures in three columns and four rows. They reach past
// the right and bottom edges, so pictures 3 and 12 are placed by their outer edges.
constexpr float kArtworkHeight = 256;
// The last column serves pictures 6 and 9 only. Their right edge is at 539 + 260 = 799, in line
// with picture 3.
constexpr std::array<float, 3> kColumnLeft = {0, 270, 539};
// Rows are 265 apart and pictures 256 high, which leaves a gap of 9.
constexpr std::array<float, 4> kRowCentre = {125, 390, 655, 920};
// Bottom to top: each featured picture lies above the pictures it covers when enlarged.
constexpr std::array<int, 12> kDrawingOrder = {11, 9, 8, 7, 6, 5, 4, 12, 2, 3, 1, 10};

struct WallPlace {
  px::Vec2 anchor;  // fractions of the picture's size
  // Where the anchor point lies in the view: anchor {1, 0.5} at {799, 125} puts the right edge at
  // x 799 and the middle of the height at y 125.
  px::Vec2 at;
};

WallPlace wall_place(int artwork) {
  if (artwork == 12) return {{1, 1}, {797, 1048}};
  if (artwork == 3) return {{1, 0.5f}, {799, 125}};
  // Numbers start at 1 and run left to right, then down. Picture 8 gives row 7 / 3 = 2 and column
  // 7 % 3 = 1, so its left edge is at 270 and its centre at 655.
  const auto row = static_cast<size_t>((artwork - 1) / 3);
  const auto column = static_cast<size_t>((artwork - 1) % 3);
  return {{0, 0.5f}, {kColumnLeft[column], kRowCentre[row]}};
}

float artwork_width(int artwork) {
  return artwork == 1 || artwork == 4 ? 261 : 260;
}

// The featured artworks in the order of the cycle, each with its young artist.
struct IntroStep {
  int artwork;
  float x_scale, y_scale;
  px::Vec2 grown_at;  // where the anchor point moves while the artwork grows
  px::Vec2 artist_at;
  // Kept apart from wall_place: picture 3 starts at {799, 125} but rests at {798, 123} after its
  // turn.
  px::Vec2 rest_at;  // where the anchor point goes when it shrinks back
  // Runs from the start of growing to the start of shrinking, so 4000 leaves about 3000 ms at full
  // size after kResizeMs.
  int64_t lasts_ms;
  const char* artist_picture;
  const char* first_name;
};

// Scaling works out from the anchor. Picture 1 grows from 261 x 256 to about 530 x 527, and with
// its middle moved from y 125 to 254 it reaches from about -10 to 518.
constexpr std::array<IntroStep, 4> kSteps = {{
    {1, 2.03f, 2.059f, {0, 254}, {400, 110}, {0, 125}, 5000, "kid77.png", "Mia"},
    {10, 2.055f, 1.98f, {-5, 779}, {395, 639}, {0, 919}, 4000, "kid22.png", "Leo"},
    {3, 2.0f, 2.08f, {788, 254}, {398, 104}, {798, 123}, 4000, "kid444.png", "Zoe"},
    {12, 1.92f, 1.95f, {768, 1024}, {388, 634}, {800, 1047}, 4000, "kid33.png", "Ben"},
}};

constexpr const char* kFolder = "splace_scrren_img/";
// The button's fade runs from 500 to 1500 ms, so it is over before the first picture starts to
// grow.
constexpr int64_t kFirstStepAfterMs = 2000;
constexpr int64_t kResizeMs = 1000;
constexpr int64_t kArtistFadeInMs = 300;
constexpr int64_t kArtistFadeOutMs = 100;
constexpr int64_t kContinueAfterMs = 500;
constexpr int64_t kContinueFadeMs = 1000;
constexpr px::Size kArtistSize{170, 150};
constexpr px::Size kCaptionBox{170, 40};
constexpr float kCaptionBelowArtist = 93;
// With a height of 40 the box spans 75 to 115 below the artist's position, around the caption at
// 93.
constexpr float kBoxBottomBelowArtist = 115;
constexpr float kCaptionBoxAlpha = 0.7f;

// What one step fades in and out: the artist's picture, first name and the box under it.
struct ArtistNodes {
  std::shared_ptr<px::Node> picture, caption, box;
};

// Both arrays are indexed like kSteps. A picture that could not be made leaves a null entry, which
// the steps skip.
struct Intro {
  std::array<std::shared_ptr<px::Node>, kSteps.size()> artworks;  // by step
  std::array<ArtistNodes, kSteps.size()> artists;                 // by step
};

void add_background(App& app, px::SceneScope& scene) {
  auto background = app.platform.nodes().rect(px::kContentWidth, px::kContentHeight, px::Color{});
  background->name = "background";
  background->anchorX = background->anchorY = 0;
  scene.view().insert(background);
}

std::shared_ptr<px::Node> add_artwork(App& app, px::SceneScope& scene, int artwork) {
  auto picture = app.platform.nodes().image(kFolder + std::to_string(artwork) + ".png",
                                            artwork_width(artwork), kArtworkHeight);
  // A missing picture leaves a gap in the wall; the rest of the scene is still built.
  if (!picture) return nullptr;
  const WallPlace place = wall_place(artwork);
  picture->name = "artwork" + std::to_string(artwork);
  picture->anchorX = place.anchor.x;
  picture->anchorY = place.anchor.y;
  picture->x = place.at.x;
  picture->y = place.at.y;
  scene.view().insert(picture);
  return picture;
}

void add_wall(App& app, px::SceneScope& scene, Intro& intro) {
  for (int artwork : kDrawingOrder) {
    auto picture = add_artwork(app, scene, artwork);
    // The drawing order is not the order of the steps, so pictures are matched by number: artwork
    // 10 goes to slot 1. The eight pictures without a step are not recorded.
    for (size_t step = 0; step < kSteps.size(); ++step)
      if (kSteps[step].artwork == artwork) intro.artworks[step] = picture;
  }
}

px::TextStyle caption_style() {
  px::TextStyle style;
  style.font = "system bold";
  style.size = 28;
  style.color = {0, 0, 0, 255};
  return style;
}

// Invisible until the step's artwork has grown; the box lies under the caption.
ArtistNodes add_artist(App& app, px::SceneScope& scene, const IntroStep& step) {
  px::NodeFactory& nodes = app.platform.nodes();
  const std::string suffix = std::to_string(step.artwork);
  ArtistNodes artist;

  auto box = nodes.rect(kCaptionBox.w, kCaptionBox.h, px::Color{});
  box->name = "caption_box" + suffix;
  box->anchorX = 0;
  box->anchorY = 1;
  // The anchor is the lower left corner, hence the shift by half the width: for an artist at {400,
  // 110} the box runs from x 315 to 485 and ends at y 225.
  box->x = step.artist_at.x - kCaptionBox.w / 2;
  box->y = step.artist_at.y + kBoxBottomBelowArtist;
  artist.box = box;

  auto caption = nodes.text(step.first_name, caption_style());
  caption->name = "caption" + suffix;
  caption->x = step.artist_at.x;
  caption->y = step.artist_at.y + kCaptionBelowArtist;
  artist.caption = caption;

  if (auto picture =
          nodes.image(kFolder + std::string(step.artist_picture), kArtistSize.w, kArtistSize.h)) {
    picture->name = "artist" + suffix;
    picture->x = step.artist_at.x;
    picture->y = step.artist_at.y;
    artist.picture = picture;
  }
  // The caption is inserted after the box so that it is drawn over it.
  for (const auto& node : {artist.picture, artist.box, artist.caption}) {
    if (!node) continue;
    node->alpha = 0;
    scene.view().insert(node);
  }
  return artist;
}

// Takes a null node, so callers need no check for a picture that was not made.
void fade(px::SceneScope& scene, const std::shared_ptr<px::Node>& node, float alpha, int64_t ms) {
  if (node) scene.transitions().to(node, px::Props{.alpha = alpha}, ms);
}

void show_artist(px::SceneScope& scene, const ArtistNodes& artist) {
  // The box appears at once, while the picture and the name fade in over 300 ms.
  if (artist.box) artist.box->alpha = kCaptionBoxAlpha;
  fade(scene, artist.picture, 1, kArtistFadeInMs);
  fade(scene, artist.caption, 1, kArtistFadeInMs);
}

void hide_artist(px::SceneScope& scene, const ArtistNodes& artist) {
  for (const auto& node : {artist.picture, artist.caption, artist.box})
    fade(scene, node, 0, kArtistFadeOutMs);
}

// Declared ahead because start_step and end_step refer to each other.
void start_step(px::SceneScope& scene, const std::shared_ptr<Intro>& intro, size_t index);

// The step's time is up: its artwork shrinks back while the next one already grows.
void end_step(px::SceneScope& scene, const std::shared_ptr<Intro>& intro, size_t index) {
  const IntroStep& step = kSteps[index];
  hide_artist(scene, intro->artists[index]);
  // Wraps around: after index 3, (3 + 1) % 4 = 0 begins again with artwork 1.
  start_step(scene, intro, (index + 1) % kSteps.size());
  if (const auto& artwork = intro->artworks[index])
    scene.transitions().to(
        artwork,
        px::Props{.x = step.rest_at.x, .y = step.rest_at.y, .xScale = 1.0f, .yScale = 1.0f},
        kResizeMs);
}

void start_step(px::SceneScope& scene, const std::shared_ptr<Intro>& intro, size_t index) {
  const IntroStep& step = kSteps[index];
  // The artist is shown from the callback of the growth, so a step without its artwork shows no
  // artist either.
  if (const auto& artwork = intro->artworks[index]) {
    scene.transitions().to(artwork,
                           px::Props{.x = step.grown_at.x,
                                     .y = step.grown_at.y,
                                     .xScale = step.x_scale,
                                     .yScale = step.y_scale},
                           kResizeMs,
                           [&scene, intro, index] { show_artist(scene, intro->artists[index]); });
  }
  // Set outside the branch above, so a step with no artwork still takes its time and the cycle
  // goes on.
  scene.timers().after(step.lasts_ms, [&scene, intro, index] { end_step(scene, intro, index); });
}

// Leaving stops the cycle first, so nothing of the intro moves on behind the next screen.
void add_continue_button(App& app, px::SceneScope& scene) {
  px::ButtonSpec look;
  look.normal.path = "conti_but.png";
  look.w = 310;
  look.h = 85;
  look.label = "Continue";
  look.label_style.size = 42;
  look.label_style.color = {255, 255, 255, 255};
  auto button = app.platform.nodes().button(look);
  button->name = "continue";
  button->anchorX = button->anchorY = 0;
  button->x = 234;
  button->y = 874;
  button->alpha = 0;
  button->on_release = [&scene] { scene.leave("index_menu2", px::Slide::from_right); };
  scene.view().insert(button);
  // The timer holds the button weakly and so does not keep it alive; if it is gone after the
  // delay, the fade is skipped.
  scene.timers().after(kContinueAfterMs, [&scene, button = std::weak_ptr<px::Node>(button)] {
    if (auto shown = button.lock()) fade(scene, shown, 1, kContinueFadeMs);
  });
}

}  // namespace

void flair(App& app, px::SceneScope& scene) {
  // Shared because the timers and transitions use it long after this function has returned.
  auto intro = std::make_shared<Intro>();
  add_background(app, scene);
  add_wall(app, scene, *intro);
  for (size_t step = 0; step < kSteps.size(); ++step)
    intro->artists[step] = add_artist(app, scene, kSteps[step]);
  // Added last, so that the button is drawn above the wall and the artists.
  add_continue_button(app, scene);
  scene.timers().after(kFirstStepAfterMs, [&scene, intro] { start_step(scene, intro, 0); });
}

}  // namespace pondrix
