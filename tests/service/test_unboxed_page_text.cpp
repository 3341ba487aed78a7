// Page-text lines given without their boxes are found in the pictures they are drawn
// in: first the line finder alone, on words as a recogniser might read them, then the
// whole check with Debian's tesseract on the demo package's pictures, whose lines were
// boxed by hand when they were drawn. A line that is not drawn is a problem naming its
// page and line; lines given with their boxes keep them exactly.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "narration/line_finder.h"
#include "service/authoring/author_folder.h"
#include "service/authoring/package_publisher.h"
#include "service/authoring/picture_words.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;
using narration::LineFinder;
using narration::ReadWord;
using narration::WordBox;

bool operator==(const WordBox& a, const WordBox& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// "Why is the sea / salty ?" drawn as a title, then the same title again further down,
// read with a letter lost, a word run together with its punctuation, and the question
// mark not read at all.
std::vector<ReadWord> title_twice() {
  return {
      {"hy", {150, 100, 90, 80}},     {"is", {260, 100, 50, 80}},     {"the", {330, 100, 100, 80}},
      {"sea", {450, 120, 100, 60}},   {"salty", {260, 200, 170, 80}}, {"Why", {120, 600, 120, 80}},
      {"is", {260, 600, 50, 80}},     {"the", {330, 600, 100, 80}},   {"seal", {450, 620, 110, 60}},
      {"salty", {260, 700, 170, 80}}, {"?", {450, 700, 30, 80}}};
}

TEST(LineFinderTest, FindsEachLineInReadingOrderWithItsWordsMisreadALittle) {
  LineFinder finder(768, 924);
  finder.add_words(title_twice());
  // The first line lacks the W that was not read: its share of the line widens the box.
  const std::optional<WordBox> first = finder.find("Why is the sea", std::nullopt, std::nullopt);
  ASSERT_TRUE(first);
  EXPECT_LT(first->x, 150);
  EXPECT_GT(first->x, 100);
  EXPECT_EQ(first->y, 92) << "a tenth of the line's height above its letters";
  EXPECT_EQ(first->x + first->w, 550);
  // "salty ?" whose "?" was not read: the box takes its share on the right.
  const std::optional<WordBox> second = finder.find("salty ?", 140, std::nullopt);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->x, 260);
  EXPECT_GT(second->x + second->w, 430);
  EXPECT_EQ(second->y, 192);

  // The same title again: found where it is drawn the second time, below the first.
  const std::optional<WordBox> again = finder.find("Why is the sea", 240, std::nullopt);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->y, 592);
  EXPECT_EQ(again->x, 120);
  EXPECT_EQ(finder.find("salty ?", 640, std::nullopt)->y, 692);
}

TEST(LineFinderTest, ALineNotReadOrReadTooLittleOrOutOfOrderIsNotFound) {
  struct Case {
    const char* name;
    const char* line;
    std::optional<int> after, before;
  };
  const Case cases[] = {
      {"not drawn", "Why is the moon green", std::nullopt, std::nullopt},
      {"one word of four", "Where is the sea", std::nullopt, std::nullopt},
      {"words on two rows", "sea salty", std::nullopt, std::nullopt},
      {"only above the line before", "Why is the sea", 900, std::nullopt},
      {"only below the line after", "salty ?", std::nullopt, 150},
      {"punctuation alone", "? !", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    LineFinder finder(768, 924);
    finder.add_words(title_twice());
    EXPECT_FALSE(finder.find(c.line, c.after, c.before)) << c.name;
  }
  LineFinder finder(768, 924);
  finder.add_words(title_twice());
  finder.take({100, 80, 500, 700});
  EXPECT_FALSE(finder.find("Why is the sea", std::nullopt, std::nullopt))
      << "words inside a given box are that line's";
}

// A signature drawn close together is read as one word: it still stands for the line.
TEST(LineFinderTest, AWordReadForSeveralDrawnOnesStandsForThemAll) {
  LineFinder finder(768, 824);
  finder.add_words({{"Tom,7", {34, 759, 80, 40}}, {"Leo", {400, 759, 60, 40}}});
  const std::optional<WordBox> signature = finder.find("Tom, 7", std::nullopt, std::nullopt);
  ASSERT_TRUE(signature);
  EXPECT_EQ(signature->x, 34);
  EXPECT_EQ(signature->x + signature->w, 114) << "Leo is another line's";
}

TEST(PictureWordsTest, TsvWordsAreTheWordLevelRowsWithAConfidence) {
  const std::string tsv =
      "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\t"
      "text\n"
      "1\t1\t0\t0\t0\t0\t0\t0\t768\t1024\t-1\t\n"
      "5\t1\t1\t1\t1\t1\t125\t94\t165\t86\t96.8\tWhy\n"
      "5\t1\t1\t1\t1\t2\t13\t13\t742\t898\t-1\t \n"
      "5\t1\t1\t1\t1\t3\t313\t98\t54\t60\t95.4\tis\r\n";
  const std::vector<ReadWord> words = words_of_tsv(tsv, 768);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].text, "Why");
  EXPECT_TRUE(words[0].box == (WordBox{125, 862, 165, 86})) << "moved down to its tile";
  EXPECT_EQ(words[1].text, "is");
}

// The demo's first sea question, its page texts without the boxes they were drawn in.
class UnboxedPageTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(find_text_recogniser()) << "tesseract-ocr is one of the project's packages";
    write_author_folder(source.path(), folder_recipe("sea", {"Why is the sea salty?"}));
    for (const char* picture : {"question.png", "pondrix2.png", "truth.jpg"})
      fs::copy_file(demo / picture, source / "q1" / picture, fs::copy_options::overwrite_existing);
  }

  // The demo page text's lines, each "x y w h text", and the same without the boxes.
  static std::vector<std::string> boxed_lines(const std::string& file) {
    std::ifstream in(demo / file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static std::string without_boxes(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
      std::istringstream fields(line);
      int x, y, w, h;
      if (fields >> x >> y >> w >> h) {
        std::string rest;
        std::getline(fields, rest);
        text += rest.substr(1);
      }
      text += "\n";
    }
    return text;
  }

  static inline const fs::path demo = fs::path(PONDRIX_DEMO_SOURCES) / "sea/q1";
  px::test::TempDir source;
};

// Every line of three pages is found within a few pixels of the box it was drawn in,
// and the passages keep the blank lines between them; a line given with its box keeps
// it to the pixel.
TEST_F(UnboxedPageTextTest, TheLinesAreFoundWhereTheyWereDrawn) {
  const std::vector<std::string> question = boxed_lines("question_words.txt");
  const std::vector<std::string> truth = boxed_lines("truth_words.txt");
  std::string pondrix = without_boxes(boxed_lines("pondrix2_words.txt"));
  const std::string signature = boxed_lines("pondrix2_words.txt").back();
  pondrix = pondrix.substr(0, pondrix.rfind('\n', pondrix.size() - 2) + 1) + signature + "\n";
  write_file(source / "q1/question_words.txt", without_boxes(question));
  write_file(source / "q1/pondrix2_words.txt", pondrix);
  write_file(source / "q1/truth_words.txt", without_boxes(truth));

  const AuthorFolderCheck check = check_author_folder(source.path());
  ASSERT_TRUE(check.ok()) << check.problems.front();
  const std::vector<PageText>& pages = check.package.questions[0].page_texts;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].stem, "question");
  EXPECT_EQ(pages[1].stem, "pondrix2");
  EXPECT_EQ(pages[2].stem, "truth");
  EXPECT_EQ(pages[2].passages.size(), 6u) << "a passage per paragraph, as drawn";

  // Each drawn line's first word starts near the left edge of the box it was drawn in.
  const auto expect_near = [](const std::vector<std::string>& lines, const PageText& page) {
    size_t word = 0;
    std::vector<narration::DrawnWord> words;
    for (const auto& passage : page.passages)
      words.insert(words.end(), passage.begin(), passage.end());
    for (const std::string& line : lines) {
      std::istringstream fields(line);
      int x, y, w, h;
      if (!(fields >> x >> y >> w >> h)) continue;
      std::string text;
      std::getline(fields, text);
      ASSERT_LT(word, words.size());
      const WordBox& found = words[word].box;
      EXPECT_NEAR(found.y, y, 30) << page.stem << ": " << text;
      EXPECT_NEAR(found.y + found.h, y + h, 30) << page.stem << ": " << text;
      EXPECT_NEAR(found.x, x, 60) << page.stem << ": " << text;
      std::istringstream count(text);
      for (std::string piece; count >> piece;) ++word;
    }
    EXPECT_EQ(word, words.size()) << page.stem;
  };
  expect_near(question, pages[0]);
  expect_near(truth, pages[2]);
  const WordBox& leo = pages[1].passages.back().front().box;
  std::istringstream given(signature);
  int x, y, w, h;
  given >> x >> y >> w >> h;
  EXPECT_EQ(leo.x, x) << "a line given with its box keeps it";
  EXPECT_EQ(leo.y, y);
  EXPECT_EQ(leo.h, h);
  EXPECT_EQ(check.found.size(), 2 + 2 + 18u) << "every line found is told with its box";
  EXPECT_NE(check.found.front().find("q1/question_words.txt: line 1: found at "),
            std::string::npos);
}

// The check names every line it cannot place, with its page and line, and refuses the
// folder; so does add-package, leaving the data folder as it was.
TEST_F(UnboxedPageTextTest, ALineThatIsNotDrawnIsAProblemNamingItsPageAndLine) {
  write_file(source / "q1/question_words.txt", "Why is the sea\nWhy is the moon green?\n");
  write_file(source / "q1/pondrix2_words.txt",
             "A giant spilled his bag of\n\nPenguins fly south\n");
  const AuthorFolderCheck check = check_author_folder(source.path());
  ASSERT_EQ(check.problems.size(), 2u);
  EXPECT_NE(check.problems[0].find("q1/question_words.txt: line 2: cannot find \"Why is the moon "
                                   "green?\" in question.png"),
            std::string::npos)
      << check.problems[0];
  EXPECT_NE(check.problems[1].find("q1/pondrix2_words.txt: line 3: cannot find \"Penguins fly "
                                   "south\" in pondrix2.png"),
            std::string::npos)
      << check.problems[1];

  px::test::TempDir data;
  const PublishOutcome refused = add_package(data.path(), source.path());
  EXPECT_EQ(refused.problems, check.problems);
  EXPECT_TRUE(fs::is_empty(data.path()));
}

// Without tesseract a folder whose page texts lack boxes is refused, naming the package
// to install, through the check command as an author runs it.
TEST_F(UnboxedPageTextTest, WithoutTheRecogniserTheCheckNamesWhatToInstall) {
  write_file(source / "q1/question_words.txt", "Why is the sea\nsalty ?\n");
  px::test::TempDir bare;
  const ToolRun refused = run_program({"/usr/bin/env", "PATH=" + bare.path().string(),
                                       PONDRIX_CONTENT_TOOL, "check", source.path().string()});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("q1/question_words.txt: finding the boxes of lines given without "
                             "one needs the text recogniser tesseract; install the Debian "
                             "package tesseract-ocr"),
            std::string::npos)
      << refused.err;
}

// The worked example of AUTHORING.md gives no box at all: every line of its page texts
// is found, so the walk-through's check passes as the guide says.
TEST(WorkedExampleTest, EveryLineOfTheAuthoringExampleIsFound) {
  const fs::path example = fs::path(PONDRIX_DEMO_EXAMPLE) / "rainbow";
  size_t lines = 0;
  for (const auto& entry : fs::directory_iterator(example / "q1")) {
    if (!entry.path().filename().string().ends_with("_words.txt")) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) lines += !line.empty();
  }
  const AuthorFolderCheck check = check_author_folder(example);
  ASSERT_TRUE(check.ok()) << check.problems.front();
  EXPECT_EQ(check.found.size(), lines);
  EXPECT_EQ(check.package.questions[0].page_texts.size(), 8u);
}

}  // namespace
}  // namespace pondrix::content::test
