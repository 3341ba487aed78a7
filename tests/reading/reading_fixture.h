#pragma once
// What the reading screens' tests share: the whole app on the harness with its real
// resources, a downloaded package laid out as an installed one is (rows in the real
// database, pictures in the documents directory), and readings of the display tree.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "content/index_csv.h"
#include "store/database.h"
#include "store/index_import.h"
#include "store/install_marks.h"
#include "tests/support/app_harness.h"
#include "tests/support/recording_canvas.h"

namespace pondrix {

inline void PrintTo(const Value& value, std::ostream* out) {
  *out << value.to_json().dump();
}

}  // namespace pondrix

namespace pondrix::test {

class ReadingTest : public ::testing::Test {
 protected:
  // Stores the package's index as the download scene does after unpacking it:
  // question N is the N-th caption, and its archive is not fetched yet.
  void install_index(const std::string& package, const std::vector<std::string>& captions) {
    std::vector<IndexRecord> records;
    for (size_t k = 0; k < captions.size(); ++k)
      records.push_back({std::to_string(k + 1), package, "q.png", captions[k], "1", "1"});
    ASSERT_TRUE(import_index_records(h.platform().files(), package, records));
  }

  void mark_fetched(const std::string& package, int number) {
    set_question_install_mark(h.platform().files(), package, number, true);
  }

  // Leaves question `number` without a pdx_pkg_index row, as an index that lacks it.
  void drop_question_row(const std::string& package, int number) {
    SQLite::Database db(database_path(h.platform().files()), SQLite::OPEN_READWRITE);
    SQLite::Statement drop(db, "DELETE FROM pdx_pkg_index WHERE pdx_question = ?");
    drop.bind(1, package + "_pdx" + std::to_string(number));
    ASSERT_EQ(drop.exec(), 1);
  }

  // A real picture file below the documents directory.
  void write_document_png(const std::string& relative, uint32_t w, uint32_t hgt) {
    px::test::write_png((h.documents() / relative).string(), w, hgt);
  }

  // Chooses the package as the packages screen does and shows its chapter index.
  void open_chapter_index(const std::string& package) {
    h.state().blk_nm = package;
    h.state().block_name_send = package;
    h.go("main_index");
  }

  std::string entered_from() { return h.entered_from(); }
  // The side the new scene came in from, "none" when there was no switch in `max_ms`.
  std::string advance_to_switch(int64_t max_ms) {
    return h.run_to_switch(max_ms) ? h.entered_from() : "none";
  }
  void finish_slide() { h.finish_slide(); }

  // Bounds in whole content units, "x,y wxh", for readable comparisons.
  static std::string bounds(const std::shared_ptr<px::Node>& node) {
    if (!node) return "<no node>";
    const px::Box b = node->world_bounds();
    auto whole = [](float v) { return std::to_string(static_cast<long>(std::lround(v))); };
    return whole(b.x) + "," + whole(b.y) + " " + whole(b.w) + "x" + whole(b.h);
  }

  std::optional<std::string> image_of(const std::string& name) {
    auto node = h.find_name(name);
    if (!node) return std::nullopt;
    return node->image_label();
  }

  // The files of every picture shown, buttons' pictures included.
  std::vector<std::filesystem::path> shown_picture_files() {
    std::vector<std::filesystem::path> files;
    for (const TreeEntry& entry : h.tree()) {
      if (auto image = std::dynamic_pointer_cast<px::Image>(entry.node))
        files.emplace_back(image->file);
      if (auto button = std::dynamic_pointer_cast<px::Button>(entry.node))
        for (const auto& picture : {button->normal, button->pressed})
          if (picture) files.emplace_back(picture->file);
    }
    return files;
  }

  // True when `file` lies in the resources or the documents folder, without ".." steps.
  bool inside_app_folders(const std::filesystem::path& file) {
    const px::FolderRoots& roots = h.platform().files().roots();
    for (const auto& root : {roots.resources, roots.documents}) {
      const auto relative = file.lexically_relative(root);
      if (relative.empty() || *relative.begin() == "..") continue;
      bool climbs = false;
      for (const auto& part : relative) climbs = climbs || part == "..";
      if (!climbs) return true;
    }
    return false;
  }

  AppHarness h;
};

}  // namespace pondrix::test
