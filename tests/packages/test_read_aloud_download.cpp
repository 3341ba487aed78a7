// Read-aloud of a downloaded question as it arrives: the question archive, a real ZIP
// served from 127.0.0.1, carries the narration beside its pictures; once installed, the
// question page reads it aloud with the marker scaled to the picture as drawn. An archive
// without narration opens the page as it always did. A demo package published with its
// page texts by the real content service is read along its own timing file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "shell/read_aloud.h"
#include "shell/settings.h"
#include "store/index_import.h"
#include "store/install_marks.h"
#include "store/package_catalogue.h"
#include "tests/packages/content_service_process.h"
#include "tests/packages/packages_fixture.h"
#include "tests/support/narration_checks.h"
#include "tests/support/zip_builder.h"

namespace pondrix::test {
namespace {

using px::test::FaultReply;
using px::test::file_entry;

std::string clap_sound() {
  std::ifstream in(build_resources_dir() / "sound/Claps.mp3", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The question page's picture is 192x231 pixels, drawn 768x924 from the top-left corner:
// four content units a pixel.
std::string question_archive(bool narrated) {
  std::vector<px::test::ZipEntry> entries{file_entry("sea_pdx2/2lp.png", png_bytes(192, 231)),
                                          file_entry("sea_pdx2/2dx1.png", png_bytes(20, 20))};
  if (narrated) {
    entries.push_back(
        file_entry("sea_pdx2/question_voice.txt",
                   "pondrix-voice 1\n0 900 10 5 40 10 Why\n900 2000 60 5 50 10 do\n"));
    entries.push_back(file_entry("sea_pdx2/question_voice.mp3", clap_sound()));
  }
  return px::test::zip_bytes(entries);
}

class ReadAloudDownload : public PackagesTest {
 protected:
  ReadAloudDownload() {
    px::Files& files = h.platform().files();
    insert_catalogue_package(files, {"3", "sea", png_base64(8, 8), "0", "0", "1"});
    EXPECT_TRUE(import_index_records(
        files, "sea",
        {{"1", "sea", "a.png", "Why?", "1", "1"}, {"2", "sea", "b.png", "Why not?", "1", "1"}}));
    set_package_install_mark(files, "sea", true);
    EXPECT_TRUE(set_read_aloud(files, true));
  }

  // As the chapter index asks for question 2's archive; runs until the page is shown.
  void fetch_question() {
    h.state().blk_nm = "sea";
    h.state().block_name_send = "sea";
    h.state().go_from = 3;
    h.state().zip_index = 2;
    h.go("new_index", px::Slide::from_right);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.scene(), "page1st");
  }

  std::vector<std::string> voice_events() {
    std::vector<std::string> out;
    for (const auto& e : h.take_audio_events())
      if (e.mode == "voice") out.push_back(e.event + " " + e.path);
    return out;
  }
};

TEST_F(ReadAloudDownload, TheQuestionArchivesNarrationIsReadOnceInstalled) {
  server.on("/sea/sea_pdx2.zip", FaultReply(200, question_archive(true)));
  h.take_audio_events();
  fetch_question();
  const int64_t shown = h.backend().now_ms();
  EXPECT_EQ(voice_events(), (std::vector<std::string>{"load sea_pdx2/question_voice.mp3",
                                                      "play sea_pdx2/question_voice.mp3"}));

  h.advance(shown + 1200 - h.backend().now_ms());
  auto marker = h.find_name("read_aloud_marker");
  ASSERT_TRUE(marker);
  const px::Box box = marker->world_bounds();
  EXPECT_EQ(box.x, 60 * 4 - 4);
  EXPECT_EQ(box.y, 5 * 4 - 4);
  EXPECT_EQ(box.w, 50 * 4 + 8);
  EXPECT_EQ(box.h, 10 * 4 + 8);
}

TEST_F(ReadAloudDownload, AnArchiveWithoutNarrationOpensThePageAsBefore) {
  server.on("/sea/sea_pdx2.zip", FaultReply(200, question_archive(false)));
  h.take_audio_events();
  fetch_question();
  EXPECT_EQ(voice_events(), std::vector<std::string>{});
  EXPECT_FALSE(h.find_name("read_aloud_marker"));
  EXPECT_FALSE(h.find_name("replay_button"));
  EXPECT_TRUE(h.find_name("question_picture"));
}

// The demo package "sea" as add-package publishes it, narrated from its author's page
// texts, served by the real `pondrix-content` on 127.0.0.1; the app takes the reader's
// road to its first question.
class PublishedReadAloud : public ::testing::Test {
 protected:
  PublishedReadAloud()
      : service({std::filesystem::path(PONDRIX_DEMO_PACKAGES) / "sea"}), h(options()) {}

  HarnessOptions options() {
    Settings settings = Settings::from_build();
    settings.service_url = service.url();
    settings.probe_url = service.url();
    return {.settings = settings};
  }

  // The intro, the packages screen, the package's install, the chapter index, then the
  // first question's install and its page.
  void open_first_question() {
    h.advance(1600);  // the intro's Continue button has faded in
    ASSERT_TRUE(h.tap_image("conti_but.png"));
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.scene(), "index_menu2");
    auto list = std::dynamic_pointer_cast<px::ScrollView>(h.find_name("list"));
    ASSERT_TRUE(list);
    list->scroll_to(h.find_name("package:sea")->y);
    ASSERT_TRUE(h.tap_name("package:sea"));
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.scene(), "main_index");
    h.take_audio_events();
    h.tap(600, 153);  // the first chapter row
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.scene(), "page1st");
  }

  ContentServiceProcess service;
  AppHarness h;
};

TEST_F(PublishedReadAloud, TheQuestionPageFollowsTheTimingFileItWasPublishedWith) {
  ASSERT_TRUE(set_read_aloud(h.platform().files(), true));
  open_first_question();
  const std::string sound = "sea_pdx1/question_voice.mp3";
  std::vector<std::string> voice;
  int64_t started = -1;
  for (const auto& e : h.take_audio_events()) {
    if (e.mode != "voice") continue;
    voice.push_back(e.event + " " + e.path);
    if (e.event == "play") started = e.t;
  }
  ASSERT_EQ(voice, (std::vector<std::string>{"load " + sound, "play " + sound}));

  // The timing file as installed from the question archive, read as the format says.
  const auto pixels = px::test::png_size(h.documents() / "sea_pdx1/1lp.png");
  std::ifstream in(h.documents() / "sea_pdx1/question_voice.txt", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  auto timing = px::test::read_voice_timing(text, pixels.w, pixels.h);
  ASSERT_TRUE(std::holds_alternative<std::vector<px::test::VoiceWord>>(timing))
      << std::get<std::string>(timing);
  const auto& words = std::get<std::vector<px::test::VoiceWord>>(timing);
  auto picture = h.find_name("question_picture");
  ASSERT_TRUE(picture);
  const px::Box box = picture->world_bounds();
  const px::test::Bounds drawn{box.x, box.y, box.w, box.h};

  // The page moves on after four seconds; a check the slide-in has passed is left out.
  int checked = 0;
  for (const auto& check : px::test::checkpoints(words, 4000 - px::test::kFrameSlackMs)) {
    if (started + check.t - px::test::kFrameSlackMs < h.backend().now_ms()) continue;
    SCOPED_TRACE(std::to_string(check.t) + " ms, " + (check.word ? check.word->word : "a pause"));
    h.advance(started + check.t - h.backend().now_ms());
    auto marker = h.find_name("read_aloud_marker");
    ASSERT_TRUE(marker);
    ++checked;
    if (!check.word) {
      EXPECT_FALSE(marker->world_visible()) << "the marker shows between words";
      continue;
    }
    ASSERT_TRUE(marker->world_visible()) << "the marker is hidden";
    const px::test::Bounds want = px::test::marker_for(*check.word, drawn, pixels);
    const px::Box shown = marker->world_bounds();
    EXPECT_NEAR(shown.x, want.x, 1);
    EXPECT_NEAR(shown.y, want.y, 1);
    EXPECT_NEAR(shown.w, want.w, 1);
    EXPECT_NEAR(shown.h, want.h, 1);
  }
  EXPECT_GE(checked, 3) << "too few words left to check";
}

}  // namespace
}  // namespace pondrix::test
