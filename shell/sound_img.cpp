/*
 * Builds the shared buttons, pictures and tap areas through the platform's node factory, and ties
 * the sound toggle to the music. Making the toggle's picture is what applies the mute state:
 * sound_img reads `sou`, resumes or pauses the music, then returns the matching picture. A tap
 * runs flip_sound, which changes `sou` and goes through the same path again, so picture and music
 * change together.
 */
#include "shell/sound_img.h"

#include "shell/background_music.h"

namespace pondrix {

namespace {

constexpr float kTapAreaAlpha = 0.01f;  // practically invisible, yet hit by taps

std::shared_ptr<px::Button> chrome_button(App& app, const char* normal, const char* pressed,
                                          float w, float h, const char* name) {
  px::ButtonSpec look;
  look.normal.path = normal;
  look.pressed.path = pressed;
  look.w = w;
  look.h = h;
  auto button = app.platform.nodes().button(look);
  button->name = name;
  return button;
}

// The tap area keeps its box even when its picture is missing, as the pager's judging
// depends on it.
std::shared_ptr<px::Node> tap_area(App& app, float w, float h, px::Vec2 centre, const char* name) {
  std::shared_ptr<px::Node> area = app.platform.nodes().image("back_but.png", w, h);
  if (!area) area = app.platform.nodes().rect(w, h, px::Color{});
  area->name = name;
  area->x = centre.x;
  area->y = centre.y;
  area->alpha = kTapAreaAlpha;
  return area;
}

// The sound's id is not kept in the app state, so pause_music does not reach it.
void play_answer(App& app, const char* sound, px::SoundMode mode) {
  auto& audio = app.platform.audio();
  auto file = app.platform.files().path(px::Root::resources, sound);
  audio.play(audio.load(file.string(), sound, mode));
}

// Declared ahead because it and flip_sound call each other.
void place_toggle_picture(App& app, const std::shared_ptr<px::Group>& holder, bool taps_connected);

void flip_sound(App& app, const std::weak_ptr<px::Group>& weak_holder) {
  auto holder = weak_holder.lock();
  // The toggle may be gone by the time of the call; `sou` is then left as it was.
  if (!holder) return;
  // Only 1 counts as on, so 0 or any other value becomes 1.
  app.state.sou = app.state.sou == 1 ? 0 : 1;
  holder->clear();
  place_toggle_picture(app, holder, true);
}

void place_toggle_picture(App& app, const std::shared_ptr<px::Group>& holder, bool taps_connected) {
  auto picture = sound_img(app);
  // The music has been switched by now even if the picture is missing; the holder then stays
  // empty.
  if (!picture) return;
  if (taps_connected) {
    // A strong pointer here would make a cycle, holder to picture to handler to holder, that keeps
    // them all alive.
    std::weak_ptr<px::Group> weak_holder = holder;
    picture->on_tap = [&app, weak_holder] {
      flip_sound(app, weak_holder);
      return true;
    };
  }
  holder->insert(picture);
}

}  // namespace

std::shared_ptr<px::Image> header_img(App& app) {
  auto header = app.platform.nodes().image("images/fott_back.png", px::kContentWidth + 10, 80);
  if (!header) return nullptr;
  header->name = "header_img";
  header->anchorX = header->anchorY = 0;
  return header;
}

std::shared_ptr<px::Button> back_img23(App& app) {
  return chrome_button(app, "images/babk_ic6.png", "images/babk_ic_over.png", 80, 70, "back_img23");
}

std::shared_ptr<px::Button> home_img(App& app) {
  return chrome_button(app, "images/home_ic7.png", "images/home_ic_over.png", 85, 75, "home_img");
}

std::shared_ptr<px::Button> info_white(App& app) {
  return chrome_button(app, "images/info.png", "images/info_o.png", 75, 65, "info_white");
}

std::shared_ptr<px::Image> sound_img(App& app) {
  const bool sound_on = app.state.sou == 1;
  if (sound_on)
    resume_music(app);
  else
    pause_music(app);
  auto shown =
      app.platform.nodes().image(sound_on ? "images/sound22.png" : "images/mute22.png", 90, 80);
  if (shown) shown->name = "sound_img";
  return shown;
}

std::shared_ptr<px::Group> sound_toggle(App& app, bool taps_connected, float scale) {
  auto holder = app.platform.nodes().group("sound_toggle");
  // Scaling the group, not the picture, keeps the size when a tap replaces the picture.
  holder->xScale = holder->yScale = scale;
  place_toggle_picture(app, holder, taps_connected);
  return holder;
}

std::shared_ptr<px::Node> button_back_red(App& app) {
  // Centred on (121, 884), the area spans x 56 to 186 and y 849 to 919.
  return tap_area(app, 130, 70, {121, 884}, "button_back_red");
}

std::shared_ptr<px::Node> button_back_blue(App& app) {
  return tap_area(app, 150, 90, {579, 889}, "button_back_blue");
}

void ply_ans_sound_no(App& app) {
  play_answer(app, "sound/Claps.mp3", px::SoundMode::whole);
}

void ply_ans_sound_yes(App& app) {
  play_answer(app, "sound/oh_ohhh.mp3", px::SoundMode::stream);
}

}  // namespace pondrix
