// The reads a long chapter index and the fetch of every question rest on: captions a page
// at a time after the last row read, the marks of a run of questions, and the questions
// still to fetch, among the rows of other packages whose names begin alike.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/index_import.h"
#include "store/install_marks.h"
#include "store/question_pages.h"
#include "tests/store/store_fixture.h"

namespace pondrix::testing {
namespace {

class QuestionReadsTest : public StoreTest {
 protected:
  QuestionReadsTest() {
    store_.createtable();
    // "sea" between packages whose keys share its beginning ("sea_pdx…", "seahorse_pdx…").
    import("seahorse", 2);
    import("sea", 5);
    import("sea_pdx1", 2);
  }
  void import(const std::string& package, int questions) {
    std::vector<IndexRecord> records;
    for (int n = 1; n <= questions; ++n)
      records.push_back({std::to_string(n), package, "q.png",
                         package + " " + std::to_string(n) + " ?", "1", "1"});
    ASSERT_TRUE(import_index_records(files_, package, records));
  }
  std::vector<std::string> captions(const CaptionPage& page) {
    std::vector<std::string> found;
    for (const CaptionRow& row : page.rows) found.push_back(row.caption);
    return found;
  }
};

TEST_F(QuestionReadsTest, CaptionPagesFollowTheLastRowReadInStoredOrder) {
  const CaptionPage first = read_question_caption_page(files_, "sea", 0, 2);
  ASSERT_TRUE(first.complete);
  EXPECT_EQ(captions(first), (std::vector<std::string>{"sea 1 ?", "sea 2 ?"}));
  const CaptionPage next = read_question_caption_page(files_, "sea", first.rows.back().id, 10);
  EXPECT_EQ(captions(next), (std::vector<std::string>{"sea 3 ?", "sea 4 ?", "sea 5 ?"}));
  EXPECT_LT(first.rows.back().id, next.rows.front().id);
  const CaptionPage past = read_question_caption_page(files_, "sea", next.rows.back().id, 10);
  EXPECT_TRUE(past.complete);
  EXPECT_TRUE(past.rows.empty());
  EXPECT_TRUE(read_question_caption_page(files_, "none", 0, 10).rows.empty());
}

TEST_F(QuestionReadsTest, MarksOfARunAreEachQuestionsFirstRowAndNoOtherPackages) {
  for (int n : {2, 4}) set_question_install_mark(files_, "sea", n, true);
  set_question_install_mark(files_, "seahorse", 3, true);
  set_question_install_mark(files_, "sea_pdx1", 1, true);  // key "sea_pdx1_pdx1"
  run("INSERT INTO pdx_pkg_index (pkg_name, pdx_question, hasdownload) VALUES (?, ?, 1)",
      std::string("sea"), std::string("sea_pdx03"));  // not the key of question 3
  run("INSERT INTO pdx_pkg_index (pkg_name, pdx_question, hasdownload) VALUES (?, ?, 0)",
      std::string("sea"), std::string("sea_pdx4"));  // a later row of 4: its first counts
  run("UPDATE pdx_pkg_index SET hasdownload = NULL WHERE pdx_question = 'sea_pdx5'");

  EXPECT_EQ(question_install_marks(files_, "sea", 1, 5),
            (std::vector<bool>{false, true, false, true, false}));
  EXPECT_EQ(question_install_marks(files_, "sea", 4, 7),
            (std::vector<bool>{true, false, false, false}))
      << "questions beyond the package read as not fetched";
  EXPECT_TRUE(question_install_marks(files_, "sea", 3, 2).empty());
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(question_install_marks(files_, "sea", n, n).front(),
              question_install_mark(files_, "sea", n) == 1)
        << "as question " << n << " reads alone";
}

TEST_F(QuestionReadsTest, QuestionsNotInstalledAreThoseOfTheIndexWithoutTheirMark) {
  for (int n : {1, 4}) set_question_install_mark(files_, "sea", n, true);
  run("DELETE FROM pdx_pkg_index WHERE pdx_question = 'sea_pdx2'");  // counts as not fetched
  run("INSERT INTO pdx_pkg_index (pkg_name, pdx_question, hasdownload) VALUES (?, ?, 0)",
      std::string("sea"), std::string("sea_pdx9"));  // no such question in the index

  EXPECT_EQ(questions_not_installed(files_, "sea"), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(questions_not_installed(files_, "seahorse"), (std::vector<int>{1, 2}));
  EXPECT_TRUE(some_question_not_installed(files_, "sea"));
  for (int n = 1; n <= 5; ++n) set_question_install_mark(files_, "sea", n, true);
  EXPECT_EQ(questions_not_installed(files_, "sea"), std::vector<int>{2})
      << "a question without its row cannot be marked, and stays to fetch";
  EXPECT_TRUE(some_question_not_installed(files_, "sea"));
  for (int n = 1; n <= 2; ++n) set_question_install_mark(files_, "seahorse", n, true);
  EXPECT_TRUE(questions_not_installed(files_, "seahorse").empty());
  EXPECT_FALSE(some_question_not_installed(files_, "seahorse"));
  EXPECT_TRUE(questions_not_installed(files_, "none").empty());
  EXPECT_FALSE(some_question_not_installed(files_, "none"));
}

}  // namespace
}  // namespace pondrix::testing
