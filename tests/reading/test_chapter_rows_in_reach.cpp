// A long chapter index makes only the rows in reach of its list: those in view and a view
// above and below. Wherever it is scrolled, those rows are what a short package shows
// (the same nodes, names, places and order), they open their own question, and the list
// still ends fifty below the last row.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/reading/reading_fixture.h"

namespace pondrix::test {
namespace {

constexpr int kLong = 3000;

class RowsInReach : public ReadingTest {
 protected:
  static std::vector<std::string> captions(int count) {
    std::vector<std::string> found;
    for (int n = 1; n <= count; ++n)
      found.push_back("Why does question " + std::to_string(n) + " wonder ?");
    return found;
  }

  px::ScrollView& list() {
    auto view = std::dynamic_pointer_cast<px::ScrollView>(h.find_name("list"));
    EXPECT_TRUE(view);
    return *view;
  }

  // The list reaches only as far as the rows read so far, a view and more below its view,
  // as a finger's drags find it: a long way down is gone in steps of that.
  void scroll_list_to(float offset) {
    px::ScrollView& view = list();
    for (float before = -1; view.scroll_y() != before && view.scroll_y() != offset;) {
      before = view.scroll_y();
      view.scroll_to(offset < before ? offset : std::min(offset, view.max_scroll()));
    }
  }

  // The list's nodes as the driver's `tree` prints them, from its content down.
  std::vector<std::string> rows_tree() {
    std::vector<std::string> lines;
    bool in_list = false;
    int list_depth = 0;
    for (const TreeEntry& entry : h.tree()) {
      if (entry.node->name == "list") {
        in_list = true;
        list_depth = entry.depth;
        continue;
      }
      if (in_list && entry.depth <= list_depth) break;
      if (in_list) lines.push_back(to_json(entry).dump());
    }
    return lines;
  }

  // The numbers of the rows made, by their tap areas, in list order.
  std::vector<int> rows_made() {
    std::vector<int> numbers;
    for (const auto& node : list().content().children())
      if (node->name.starts_with("row_tap")) numbers.push_back(std::stoi(node->name.substr(7)));
    return numbers;
  }
};

TEST_F(RowsInReach, ALongPackageOpensWithTheRowsAShortOneShows) {
  install_index("short", captions(11));
  install_index("long", captions(kLong));
  for (const char* package : {"short", "long"})
    for (int n = 1; n <= 11; ++n)
      write_document_png(
          std::string(package) + "_index/" + package + "_index" + std::to_string(n) + ".png", 120,
          100);

  open_chapter_index("short");
  std::vector<std::string> short_rows = rows_tree();
  open_chapter_index("long");
  std::vector<std::string> long_rows = rows_tree();
  // The pictures' paths name their package; everything else is the same.
  for (std::string& line : short_rows) {
    for (size_t at = line.find("short_index"); at != std::string::npos;
         at = line.find("short_index"))
      line.replace(at, 5, "long");
  }
  EXPECT_EQ(long_rows, short_rows);
  EXPECT_EQ(rows_made(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(h.state().index_count, 1 + 32) << "one page of captions read, not the package";
}

// Wherever the list stands, the rows made are the whole rows from a view above to a view
// below it, in order, each with its own parts together and in the row's place.
TEST_F(RowsInReach, WhereverTheListStandsTheRowsInReachAreMadeInOrder) {
  install_index("long", captions(kLong));
  open_chapter_index("long");
  px::ScrollView& view = list();
  for (const float offset : {0.0f, 40000.0f, 80123.0f, 599000.0f, 250000.0f, 1000.0f}) {
    SCOPED_TRACE(offset);
    scroll_list_to(offset);
    EXPECT_FLOAT_EQ(view.scroll_y(), offset);
    const std::vector<int> made = rows_made();
    ASSERT_FALSE(made.empty());
    for (size_t k = 1; k < made.size(); ++k) EXPECT_EQ(made[k], made[k - 1] + 1);
    // Row N's strip spans 200 (N - 1) - 30 to + 170 in the list; reach is a view each way.
    // Row N spans 200 (N - 1) - 30 (its strip's top) to + 220 (its caption's foot) in the
    // list; the reach is a view above and below the view.
    const float top = view.scroll_y() - 1024, bottom = view.scroll_y() + 2048;
    auto in_reach = [&](int n) {
      return 200.0f * (n - 1) + 220 > top && 200.0f * (n - 1) - 30 < bottom;
    };
    for (int n : made) EXPECT_TRUE(in_reach(n)) << n;
    EXPECT_TRUE(made.front() == 1 || !in_reach(made.front() - 1));
    EXPECT_TRUE(made.back() == kLong || !in_reach(made.back() + 1));
    EXPECT_LE(made.size(), 17u);
    std::vector<std::string> names;
    for (const auto& node : view.content().children()) names.push_back(node->name);
    const std::string first = std::to_string(made.front());
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{names[0], names[1], names[2]}),
              (std::vector<std::string>{"row_tap" + first, "row" + first, "caption" + first}));
    auto caption = h.find_name("caption" + first);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text_label(), captions(made.front()).back());
  }
}

TEST_F(RowsInReach, ARowFarDownOpensItsOwnQuestionAndTheListEndsBelowTheLast) {
  install_index("long", captions(kLong));
  mark_fetched("long", 2500);
  open_chapter_index("long");
  scroll_list_to(200.0f * 2499 - 300);  // row 2500 a little below the top of the view
  h.drag(384, 700, 384, 600);           // and a finger's drag on from there
  EXPECT_EQ(image_of("row2500"), "index_option2/3.jpg") << "2500 = 9 * 277 + 7: the 7th strip";
  ASSERT_TRUE(h.tap_name("row_tap2500"));
  EXPECT_EQ(h.state().zip_index, 2500);
  h.advance(1000);
  EXPECT_EQ(h.scene(), "page1st");
  EXPECT_EQ(h.state().question_index, Value(2500));

  open_chapter_index("long");
  scroll_list_to(1e9f);
  EXPECT_FLOAT_EQ(list().scroll_y(), list().max_scroll());
  const px::Box last_caption = h.find_name("caption" + std::to_string(kLong))->world_bounds();
  EXPECT_FLOAT_EQ(list().world_bounds().bottom() - last_caption.bottom(), 50);
  EXPECT_FALSE(h.find_name("row" + std::to_string(kLong + 1)));
  EXPECT_EQ(h.state().index_count, kLong + 1) << "every caption read, once at the end";
}

// Drags a view's height and more at a time, as a quick finger does: the rows under the
// finger are always there, and the list never stops short of the package's end.
TEST_F(RowsInReach, QuickDragsFindRowsUnderTheFingerAllTheWayDown) {
  install_index("long", captions(120));
  open_chapter_index("long");
  float last_offset = -1;
  while (list().scroll_y() > last_offset) {
    last_offset = list().scroll_y();
    h.drag(384, 1000, 384, 90, 100);
    for (const float y : {100.0f, 500.0f, 1000.0f}) {
      const auto under =
          px::InputDispatcher::hit_test({384, y}, {&h.platform().scenes().touch_view()});
      ASSERT_FALSE(under.empty()) << "at " << y;
      EXPECT_TRUE(under.front()->name.starts_with("row_tap")) << "at " << y;
    }
  }
  EXPECT_TRUE(h.find_name("caption120"));
  EXPECT_FLOAT_EQ(list().scroll_y(), list().max_scroll());
}

}  // namespace
}  // namespace pondrix::test
