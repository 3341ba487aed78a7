#pragma once
// What the read-aloud tests share: the app on the harness over the checkout's resources
// with the Zebra's own narration left out, into which a test writes a page's narration (a
// timing file it writes by hand and a real MP3 of the resources under the narration's
// name), with read-aloud on or off as stored by the setting itself; readings of the
// voice's audio events and of the marker.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "shell/read_aloud.h"
#include "shell/settings.h"
#include "tests/support/app_harness.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/resources_without.h"

namespace pondrix::test {

inline constexpr const char* kZebra = "Free Ch Img/Zebra/";

// The question "Why does a zebra have stripes ?" as drawn on the Zebra's home.png
// (768x874 pixels, drawn at its own size at the top-left corner 0,25), with a pause
// between its two lines.
inline const char* const kZebraQuestionTiming =
    "pondrix-voice 1\n"
    "0 400 60 92 174 70 Why\n"
    "400 800 248 92 179 70 does\n"
    "800 1000 441 92 49 70 a\n"
    "1000 1600 503 92 209 70 zebra\n"
    "1800 2300 133 188 175 90 have\n"
    "2300 3000 324 188 255 90 stripes\n"
    "3000 3400 594 188 41 90 ?\n";

// The Zebra's pages as without narration: each test gives a page the narration it needs.
inline std::vector<std::string> zebra_voice_files() {
  std::vector<std::string> files;
  for (std::string stem : {"home", "pdx1", "pdx2", "pdx3", "pdx4", "pdx5", "pdx6", "truth1"})
    for (const char* ending : {"_voice.mp3", "_voice.txt"}) files.push_back(kZebra + stem + ending);
  return files;
}

class ReadAloudTest : public ::testing::Test {
 protected:
  ReadAloudTest() : resources_(zebra_voice_files()), h_(std::make_unique<AppHarness>(options())) {}

  HarnessOptions options() { return {.resources = resources_.path()}; }
  AppHarness& h() { return *h_; }

  void read_aloud(bool on) { ASSERT_TRUE(set_read_aloud(h().platform().files(), on)); }

  // `<folder><stem>_voice.txt` with `timing`, and the clap sound as `<stem>_voice.mp3`,
  // below the documents directory `root`.
  static void write_voice(const std::filesystem::path& root, const std::string& folder,
                          const std::string& stem, const std::string& timing) {
    const auto dir = root / folder;
    std::filesystem::create_directories(dir);
    write_voice_files(dir / (stem + "_voice.txt"), dir / (stem + "_voice.mp3"), timing);
  }
  // The same for the Zebra's page `stem` in the resources, in files of the test's own.
  void write_builtin_voice(const std::string& stem, const std::string& timing) {
    const std::string base = kZebra + stem;
    write_voice_files(resources_.own(base + "_voice.txt"), resources_.own(base + "_voice.mp3"),
                      timing);
  }

  void open_builtin(const std::string& scene, int position = 1) {
    h().state().blk_nm = "2013free";
    h().state().sel_dr_nm = kZebra;
    h().state().scr_coun = position;
    h().go(scene);
  }

  // The voice's events since the last call, as "event path" lines.
  std::vector<std::string> voice_events() {
    std::vector<std::string> out;
    for (const auto& e : h().take_audio_events())
      if (e.mode == "voice") out.push_back(e.event + " " + e.path);
    return out;
  }

  // The marker's bounds in whole content units, "x,y wxh", or "hidden" / "none".
  std::string marker() {
    auto node = h().find_name("read_aloud_marker");
    if (!node) return "none";
    if (!node->world_visible()) return "hidden";
    const px::Box b = node->world_bounds();
    auto whole = [](float v) { return std::to_string(static_cast<long>(std::lround(v))); };
    return whole(b.x) + "," + whole(b.y) + " " + whole(b.w) + "x" + whole(b.h);
  }

  bool replay_shown() {
    auto node = h().find_name("replay_button");
    return node && node->world_visible();
  }

  // Runs the clock on to `t` ms after `from`.
  void advance_to(int64_t from, int64_t t) { h().advance(from + t - h().backend().now_ms()); }

 private:
  static void write_voice_files(const std::filesystem::path& timing_file,
                                const std::filesystem::path& sound_file,
                                const std::string& timing) {
    std::ofstream(timing_file, std::ios::binary) << timing;
    std::filesystem::copy_file(std::filesystem::path(build_resources_dir()) / "sound/Claps.mp3",
                               sound_file, std::filesystem::copy_options::overwrite_existing);
  }

  ResourcesWithout resources_;
  std::unique_ptr<AppHarness> h_;
};

}  // namespace pondrix::test
