/*
 * Builds a throwaway resources folder in the constructor, before any app exists, and then drives
 * an app that runs on it. A test calls start() first, since the other methods reach the app
 * through the harness made there. install_downloaded() puts a question's files among the app's
 * documents, and the open methods fill the shared state before switching to the pager. After that,
 * swipes and the shown picture are handled through the running app.
 */
#include "tests/reading/question_stage_fixture.h"

#include <filesystem>
#include <fstream>

#include "tests/support/recording_canvas.h"

namespace pondrix::test {
namespace {

void write_pngs(const std::filesystem::path& root, std::initializer_list<std::string> files) {
  for (const std::string& file : files) px::test::write_png((root / file).string(), 8, 8);
}

// `folder` must end in a slash, because names are simply appended: "Free Ch Img/Five/" and 3 give
// "Free Ch Img/Five/pdx3.png". The numbers may have gaps.
void write_builtin_folder(const std::filesystem::path& root, const std::string& folder,
                          std::initializer_list<int> pondrixes, bool truth) {
  write_pngs(root, {folder + "background.png"});
  for (int k : pondrixes) write_pngs(root, {folder + "pdx" + std::to_string(k) + ".png"});
  if (truth) write_pngs(root, {folder + "truth1.png"});
}

// Start-up seeds the built-in package's row only when its picture is there; any Base64
// text will do for these tests.
void write_seed_pictures(const std::filesystem::path& root) {
  // An ofstream creates no directories and would fail silently without this one.
  std::filesystem::create_directories(root / "seed");
  for (const char* file : {"seed/2013free.b64", "seed/pdx_comp.b64"})
    std::ofstream(root / file) << "AAAA";
}

}  // namespace

QuestionStageTest::QuestionStageTest() {
  const auto& root = resources_.path();
  write_pngs(root, {"images/fott_back.png", "images/fott_back2.png", "images/babk_ic6.png",
                    "images/babk_ic_over.png", "images/forward_ic6.png",
                    "images/forward_ic_over.png", "images/home_ic7.png", "images/home_ic_over.png",
                    "images/sound22.png", "images/mute22.png", "images/like42.png",
                    "images/like4_over.png", "images/truthis.png", "back_but.png", "close2.png"});
  // The clouds are the app's own: they take taps where their pictures show.
  for (const char* cloud : {"cloud_red2.png", "cloud_blue3.png"})
    std::filesystem::copy_file(build_resources_dir() / cloud, root / cloud);
  write_builtin_folder(root, kFivePondrixes, {1, 2, 3, 4, 5}, true);
  write_builtin_folder(root, kEightPondrixes, {1, 2, 3, 4, 5, 6, 7, 8}, true);
  write_builtin_folder(root, kGapAfterFour, {1, 2, 3, 4, 6}, true);
  write_builtin_folder(root, kWithoutTruth, {1}, false);
  write_seed_pictures(root);
}

// Without settings the harness gets an empty optional. On a second call the new harness is built
// before the old one is destroyed.
void QuestionStageTest::start(std::optional<Settings> settings) {
  harness_ = std::make_unique<AppHarness>(
      HarnessOptions{.resources = resources_.path(), .settings = std::move(settings)});
}

// Needs start() first, for the documents path. With `small` {2} and `large` empty, the folder
// animals_pdx3 gets 3dx1.png to 3dx6.png and one thumbnail, 3dx2ks.png. Numbers outside 1 to 6 in
// either set have no effect.
void QuestionStageTest::install_downloaded(const std::set<int>& small, const std::set<int>& large) {
  const std::string n = std::to_string(kQuestion);
  const auto folder = app().documents() / (std::string(kPackage) + "_pdx" + n);
  px::test::write_jpeg_header((folder / (n + "bg.jpg")).string(), 8, 8);
  px::test::write_jpeg_header((folder / (n + "truth.jpg")).string(), 8, 8);
  for (int k = 1; k <= 6; ++k) {
    const std::string stem = n + "dx" + std::to_string(k);
    px::test::write_png((folder / (stem + ".png")).string(), 8, 8);
    if (small.count(k)) px::test::write_png((folder / (stem + "ks.png")).string(), 8, 8);
    if (large.count(k)) px::test::write_jpeg_header((folder / (stem + "kb.jpg")).string(), 8, 8);
  }
}

void QuestionStageTest::open_builtin(const char* folder, int position) {
  app().state().blk_nm = "2013free";
  app().state().sel_dr_nm = folder;
  app().state().scr_coun = position;
  app().go("quespage");
}

// Leaves sel_dr_nm alone, so a folder chosen by an earlier open_builtin() stays in the state.
void QuestionStageTest::open_downloaded(int position) {
  app().state().blk_nm = kPackage;
  app().state().question_index = kQuestion;
  app().state().que_count = 8;
  app().state().scr_coun = position;
  app().go("quespage");
}

// A missing page node and a page without an image label both give "".
std::string QuestionStageTest::pondrix_shown() {
  auto page = node("pondrix_page");
  return page ? page->image_label().value_or("") : "";
}

// Starts at x 384 and keeps y at 500; a negative `dx` drags left, so -200 ends at x 184.
void QuestionStageTest::swipe(float dx) {
  app().drag(384, 500, 384 + dx, 500);
}

}  // namespace pondrix::test
