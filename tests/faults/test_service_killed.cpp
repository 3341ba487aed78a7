// The content service dies (SIGKILL) while the download scene fetches a package's index
// archive: the half-arrived file is not unpacked, the package is not marked installed
// and no file of the archive reaches the documents folder. Once the service is back on
// its address, the next tap on the package downloads the archive again and installs it.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "platform/nodes.h"
#include "store/database.h"
#include "store/install_marks.h"
#include "tests/faults/service_process.h"
#include "tests/support/app_harness.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace pondrix::faults {
namespace {

namespace fs = std::filesystem;
using test::AppHarness;
using test::HarnessOptions;

const std::string kPackage = "bigsea";
const std::string kIndexStem = kPackage + "_index";
constexpr int kQuestions = 12;
// Noise does not compress: each chapter-index picture adds some 3 MiB to the index
// archive, several times what the loopback buffers hold, so a kill at the first bytes
// always leaves most of the archive unsent.
constexpr int kIndexWidth = 768, kIndexHeight = 1024;

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr picture(int width, int height, bool noise) {
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32),
                     &SDL_FreeSurface);
  if (!surface) return surface;
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  const size_t bytes = static_cast<size_t>(surface->pitch) * static_cast<size_t>(height);
  if (noise) {
    std::mt19937 random(7);
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
      const uint32_t four = random();
      std::memcpy(pixels + i, &four, 4);
    }
  } else {
    for (size_t i = 0; i < bytes; ++i) pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : 90);
  }
  return surface;
}

bool save_png(const fs::path& file, int width, int height, bool noise = false) {
  const SurfacePtr surface = picture(width, height, noise);
  return surface && IMG_SavePNG(surface.get(), file.c_str()) == 0;
}

bool save_jpeg(const fs::path& file, int width, int height) {
  const SurfacePtr surface = picture(width, height, false);
  return surface && IMG_SaveJPG(surface.get(), file.c_str(), 80) == 0;
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The pictures of one question, made once and copied into every question folder.
bool write_question_pictures(const fs::path& dir) {
  fs::create_directories(dir);
  bool ok = save_png(dir / "index.png", kIndexWidth, kIndexHeight, true) &&
            save_jpeg(dir / "bg.jpg", 768, 1024) && save_png(dir / "question.png", 768, 924) &&
            save_jpeg(dir / "truth.jpg", 768, 5000);
  for (int k = 1; ok && k <= 6; ++k)
    ok = save_png(dir / ("pondrix" + std::to_string(k) + ".png"), 768, 824);
  return ok;
}

// An author's folder of `kQuestions` questions whose chapter-index pictures are noise.
bool write_author_folder(const fs::path& dir, const fs::path& pictures) {
  fs::create_directories(dir);
  write_text(dir / "package.json", R"({"name": ")" + kPackage + R"("})");
  if (!save_png(dir / "list.png", 569, 627) || !write_question_pictures(pictures)) return false;
  for (int n = 1; n <= kQuestions; ++n) {
    const fs::path q = dir / ("q" + std::to_string(n));
    fs::copy(pictures, q);
    write_text(q / "question.txt", "Why is the deep sea dark, question " + std::to_string(n) + "?");
  }
  return true;
}

class ServiceKilledTest : public ::testing::Test {
 protected:
  ServiceKilledTest() : service_(work_ / "data"), h(harness_options()) {}

  // Publishes the package and serves it; the app is set to that service.
  HarnessOptions harness_options() {
    Settings settings = Settings::from_build();
    if (write_author_folder(source(), work_ / "pictures") &&
        publish_package(work_ / "data", source()) == 0 && service_.start()) {
      settings.service_url = service_.url();
      // Any answer of the service tells the app that it is online.
      settings.probe_url = service_.url() + "get_count_like_downloads.php";
    }
    return {.settings = settings, .day = 5};
  }

  fs::path source() const { return work_ / "source"; }
  px::Files& files() { return h.platform().files(); }
  fs::path temp_file(const std::string& name) { return h.temp() / name; }

  // Scrolls the packages list to the package's row and taps it.
  bool tap_package() {
    const std::string target = "package:" + kPackage;
    auto row = h.find_name(target);
    auto list = std::dynamic_pointer_cast<px::ScrollView>(h.find_name("list"));
    if (!row || !list) return false;
    list->scroll_to(row->y);
    return h.tap_name(target);
  }

  // Runs frames until the archive's partial file holds some bytes; false when the
  // download ended first or nothing arrived in time.
  bool wait_for_partial_archive() {
    const fs::path part = temp_file(kIndexStem + ".zip.part");
    const auto holds_bytes = [&] {
      std::error_code error;
      return fs::file_size(part, error) > 0 && !error;
    };
    const auto stopped = [&] { return h.scene() != "new_index" || holds_bytes(); };
    return px::test::pump_until(
               stopped, [this] { h.advance(16); }, std::chrono::seconds(30),
               std::chrono::milliseconds(1)) &&
           h.scene() == "new_index";
  }

  // Paths below the documents folder that come from the package's index archive.
  std::vector<std::string> installed_archive_files() {
    std::vector<std::string> found;
    for (const std::string& path : px::test::list_tree(h.documents()))
      if (path.starts_with(kIndexStem)) found.push_back(path);
    return found;
  }

  int64_t question_rows() {
    SQLite::Database db(database_path(files()));
    SQLite::Statement query(db, "SELECT count(*) FROM index_que WHERE block_nm = ?");
    query.bind(1, kPackage);
    return query.executeStep() ? query.getColumn(0).getInt64() : -1;
  }

  px::test::TempDir work_;
  ServiceProcess service_;
  AppHarness h;
};

TEST_F(ServiceKilledTest, ADownloadCutOffByTheServiceDyingInstallsNothingUntilTheNextTap) {
  ASSERT_TRUE(service_.running()) << "the package was not published and served";
  h.go("index_menu2");
  ASSERT_TRUE(h.settle());
  ASSERT_EQ(package_install_mark(files(), kPackage), 0) << "listed by the catalogue refresh";

  ASSERT_TRUE(tap_package());
  ASSERT_TRUE(wait_for_partial_archive()) << "the archive was never seen half-arrived";
  ASSERT_TRUE(service_.kill_hard());
  ASSERT_TRUE(h.settle());

  ASSERT_NE(h.alert(), nullptr) << "a cut-off transfer is a network failure; scene " << h.scene();
  EXPECT_EQ(h.alert()->message, "No internet connection found");
  ASSERT_TRUE(h.press(1));
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_EQ(package_install_mark(files(), kPackage), 0);
  EXPECT_EQ(question_rows(), 0);
  EXPECT_EQ(installed_archive_files(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(temp_file(kIndexStem + ".zip.part")));
  EXPECT_FALSE(fs::exists(temp_file(kIndexStem + ".zip"))) << "nothing arrived whole";

  ASSERT_TRUE(service_.start()) << "the service came back on its address";
  ASSERT_TRUE(tap_package());
  ASSERT_TRUE(h.settle(60000));

  EXPECT_EQ(h.scene(), "main_index");
  EXPECT_EQ(package_install_mark(files(), kPackage), 1);
  EXPECT_EQ(question_rows(), kQuestions);
  for (int n = 1; n <= kQuestions; ++n) {
    const std::string picture = kIndexStem + "/" + kIndexStem + std::to_string(n) + ".png";
    const std::string installed = read_bytes(h.documents() / picture);
    EXPECT_FALSE(installed.empty()) << picture;
    EXPECT_TRUE(installed == read_bytes(source() / ("q" + std::to_string(n)) / "index.png"))
        << picture << " arrived whole";
  }
  EXPECT_FALSE(fs::exists(temp_file(kIndexStem + ".zip")));
  EXPECT_FALSE(fs::exists(temp_file(kIndexStem + ".zip.part")));
}

}  // namespace
}  // namespace pondrix::faults
