// Every kind of folder the authoring tool must refuse: each problem is reported with
// the file it is in, and the data folder is left exactly as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "service/authoring/package_publisher.h"
#include "tests/service/author_folder_builder.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

// Every folder and file below root with its contents.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Keyed by relative path and sorted, so two snapshots compare with a plain ==. The folder marker
  // makes an added or removed empty folder show up too; times and permissions are not recorded.
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    tree[name] = entry.is_regular_file() ? read_file(entry.path()) : "<folder>";
  }
  return tree;
}

// Takes raw text rather than fields, so a case can also write something that is not JSON or holds
// an unknown key.
void write_manifest(const fs::path& src, const std::string& json) {
  write_file(src / "package.json", json);
}

void write_caption(const fs::path& src, const std::string& caption) {
  write_file(src / "q1/question.txt", caption);
}

void write_words(const fs::path& src, const std::string& text) {
  write_file(src / "q1/question_words.txt", text);
}

// n lines of page text, each a box and the given text.
std::string page_text_lines(int n, const std::string& text) {
  std::string lines;
  for (int i = 0; i < n; ++i) lines += "10 " + std::to_string(10 + i) + " 600 40 " + text + "\n";
  return lines;
}

// One way to spoil a good folder, and the problem it must produce. The label becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct RefusedCase {
  const char* label;
  // Gets the author's folder to damage and a second folder outside it, which the link cases use
  // for their targets. The data folder is not passed, so a case cannot alter what the snapshots
  // compare.
  std::function<void(const fs::path& src, const fs::path& elsewhere)> spoil;
  // Empty when the problem belongs to the source folder itself, as in NoQuestions. It may also
  // name a file that is not there, as in the cases of missing files.
  const char* file;  // relative to the source folder
  // A part of the message, not the whole, so the wording around it can change without breaking the
  // case.
  const char* says;
};

// Each case starts from a folder that would be accepted if left alone, so that the refusal can be
// put down to the one thing spoil changed.
class AuthoringRefusalsTest : public ::testing::TestWithParam<RefusedCase> {
 protected:
  void SetUp() override {
    // The data folder already holds one package, so a taken name can be tried too.
    write_author_folder(elsewhere / "sky", folder_recipe("sky"));
    // A fatal failure in SetUp keeps the test body from running, so no case is judged against a
    // data folder that lacks sky.
    ASSERT_TRUE(add_package(data.path(), elsewhere / "sky").ok());
    // Two captions give two question folders, q1 and q2, and the cases depend on both: QuestionGap
    // renames q2 to q3, and NoQuestions removes the pair. The name sea must stay different from
    // sky, or every case would also be refused for a taken name.
    write_author_folder(source.path(), folder_recipe("sea", {"Why is it wet?", "Why?"}));
  }

  px::test::TempDir data;
  px::test::TempDir source;
  px::test::TempDir elsewhere;
};

// The order matters: spoil the source, record the data folder, try to publish, compare. Checking
// the message as well as the refusal keeps a case from passing because the folder was turned down
// for some other reason.
TEST_P(AuthoringRefusalsTest, IsRefusedNamingTheFileAndLeavesTheDataFolderAsItWas) {
  const RefusedCase& refused = GetParam();
  refused.spoil(source.path(), elsewhere.path());
  const auto before = snapshot(data.path());

  const PublishOutcome outcome = add_package(data.path(), source.path());

  // Stops the test on an unexpected success, since the checks below read the list of problems and
  // its first entry.
  ASSERT_FALSE(outcome.ok());
  // Joining an empty name to the path would leave a trailing slash, and the prefix compared below
  // would then not match the folder's own path.
  const fs::path named_file = *refused.file ? source / refused.file : source.path();
  const std::string file = named_file.generic_string();
  bool named = false;
  // The file and the text must stand in the same problem; one problem with the right file and
  // another with the right words do not count. Further problems are allowed, because one change
  // can break several rules.
  for (const std::string& problem : outcome.problems) {
    named = named ||
            (problem.starts_with(file + ": ") && problem.find(refused.says) != std::string::npos);
  }
  EXPECT_TRUE(named) << "no problem names " << file << " with \"" << refused.says
                     << "\"; first: " << outcome.problems.front();
  // File contents are compared as well, so a row written to the database would be noticed even if
  // no file were added.
  EXPECT_EQ(snapshot(data.path()), before);
}

// Many cases sit one step past a limit, so that a check off by one is caught: a box at top 900
// with height 25 ends at 925 in a picture 924 high. 4294967306 is 2^32 + 10, which would pass as a
// width of 10 if it were cut to 32 bits. Some strings are split after an escape because a
// hexadecimal escape takes in every hex digit that follows, such as the a and e of aes.
INSTANTIATE_TEST_SUITE_P(
    Folders, AuthoringRefusalsTest,
    ::testing::Values(
        RefusedCase{"NameWithSlash",
                    [](auto& s, auto&) { write_manifest(s, R"({"name": "sea/../x"})"); },
                    "package.json", "only letters, digits"},
        RefusedCase{"NameEmpty", [](auto& s, auto&) { write_manifest(s, R"({"name": ""})"); },
                    "package.json", "1 to 64"},
        RefusedCase{"NameTooLong",
                    [](auto& s, auto&) {
                      // 65 letters, one more than allowed, and each a permitted character, so that
                      // only the length can be at fault.
                      write_manifest(s, "{\"name\": \"" + std::string(65, 'a') + "\"}");
                    },
                    "package.json", "1 to 64"},
        RefusedCase{"NameBuiltIn",
                    [](auto& s, auto&) { write_manifest(s, R"({"name": "2013free"})"); },
                    "package.json", "built-in"},
        RefusedCase{"NameOfTheContestRow",
                    [](auto& s, auto&) { write_manifest(s, R"({"name": "pdx_comp"})"); },
                    "package.json", "built-in"},
        RefusedCase{"NameWithThreeZeros",
                    [](auto& s, auto&) { write_manifest(s, R"({"name": "sea000"})"); },
                    "package.json", "three zeros"},
        RefusedCase{"NameTaken", [](auto& s, auto&) { write_manifest(s, R"({"name": "sky"})"); },
                    "package.json", "already published"},
        // On a file system that ignores case these would share the folders of "sky" or
        // of the app's own packages.
        RefusedCase{"NameTakenInCapitals",
                    [](auto& s, auto&) { write_manifest(s, R"({"name": "SKY"})"); },
                    "package.json", "\"sky\" is already published"},
        RefusedCase{"NameTakenCapitalised",
                    [](auto& s, auto&) { write_manifest(s, R"({"name": "Sky"})"); },
                    "package.json", "\"sky\" is already published"},
        RefusedCase{"NameBuiltInInCapitals",
                    [](auto& s, auto&) { write_manifest(s, R"({"name": "PDX_COMP"})"); },
                    "package.json", "built-in"},
        RefusedCase{"NameBuiltInCapitalised",
                    [](auto& s, auto&) { write_manifest(s, R"({"name": "2013Free"})"); },
                    "package.json", "built-in"},
        RefusedCase{"ManifestNotJson", [](auto& s, auto&) { write_manifest(s, "name: sea"); },
                    "package.json", "not a JSON object"},
        RefusedCase{"ManifestUnknownKey",
                    [](auto& s, auto&) { write_manifest(s, R"({"name": "sea", "actve": 0})"); },
                    "package.json", "unknown key \"actve\""},
        RefusedCase{"ActiveNotAFlag",
                    [](auto& s, auto&) { write_manifest(s, R"({"name": "sea", "active": 2})"); },
                    "package.json", "0 or 1"},
        RefusedCase{"ManifestMissing",
                    [](auto& s, auto&) { fs::remove(s / "package.json"); }, "package.json",
                    "is missing"},
        RefusedCase{"CaptionWithBar", [](auto& s, auto&) { write_caption(s, "Why|how?\n"); },
                    "q1/question.txt", "'|'"},
        RefusedCase{"CaptionWithThreeZeros",
                    [](auto& s, auto&) { write_caption(s, "Why are there 1000 stars?"); },
                    "q1/question.txt", "three zeros"},
        RefusedCase{"CaptionOnTwoLines",
                    [](auto& s, auto&) { write_caption(s, "Why?\nBecause.\n"); },
                    "q1/question.txt", "line break"},
        RefusedCase{"CaptionEmpty", [](auto& s, auto&) { write_caption(s, "\n"); },
                    "q1/question.txt", "empty"},
        RefusedCase{"CaptionZeroBeforeComma",
                    [](auto& s, auto&) { write_caption(s, "Count to 10, then look"); },
                    "q1/question.txt", "0 right before a comma"},
        RefusedCase{"CaptionWithNextLine",
                    [](auto& s, auto&) { write_caption(s, "Why\xC2\x85the sea?"); },
                    "q1/question.txt", "control character"},
        RefusedCase{"CaptionWithDirectionOverride",
                    [](auto& s, auto&) { write_caption(s, "Why \xE2\x80\xAE" "aes eht?"); },
                    "q1/question.txt", "writing direction"},
        RefusedCase{"CaptionWithDirectionIsolate",
                    [](auto& s, auto&) { write_caption(s, "Why \xE2\x81\xA6" "sea?"); },
                    "q1/question.txt", "writing direction"},
        RefusedCase{"CaptionWithLineSeparator",
                    [](auto& s, auto&) { write_caption(s, "Why?\xE2\x80\xA8" "Because."); },
                    "q1/question.txt", "control character"},
        RefusedCase{"CaptionNotUtf8", [](auto& s, auto&) { write_caption(s, "Why \xC3\x28?"); },
                    "q1/question.txt", "UTF-8"},
        RefusedCase{"CaptionMissing",
                    [](auto& s, auto&) { fs::remove(s / "q1/question.txt"); },
                    "q1/question.txt", "is missing"},
        RefusedCase{"ListPictureWrongSize",
                    [](auto& s, auto&) { write_file(s / "list.png", png_picture(568, 627)); },
                    "list.png", "expected 569x627"},
        RefusedCase{"BackgroundIsAPng",
                    [](auto& s, auto&) { write_file(s / "q1/bg.jpg", png_picture(768, 1024)); },
                    "q1/bg.jpg", "is a PNG; expected a JPEG"},
        RefusedCase{"TruthTooShort",
                    [](auto& s, auto&) { write_file(s / "q2/truth.jpg", jpeg_picture(768, 4999)); },
                    "q2/truth.jpg", "expected 768x5000"},
        RefusedCase{"NotAPicture",
                    [](auto& s, auto&) { write_file(s / "q1/index.png", "hello"); },
                    "q1/index.png", "not a readable"},
        RefusedCase{"PictureHeaderOnly",
                    [](auto& s, auto&) {
                      // 33 bytes are the 8-byte PNG signature and the 25-byte IHDR chunk (length
                      // 4, type 4, data 13, checksum 4). The right size can still be read from
                      // them, but no pixels follow, so a check of the size alone would accept the
                      // file.
                      write_file(s / "q1/question.png", png_picture(768, 924).substr(0, 33));
                    },
                    "q1/question.png", "cannot be shown"},
        RefusedCase{"TruthCutShort",
                    [](auto& s, auto&) {
                      // The whole picture would have the expected 768x5000, and the message asked
                      // for is about showing it, not about its size: a JPEG that breaks off early
                      // must be noticed.
                      write_file(s / "q2/truth.jpg", jpeg_picture(768, 5000).substr(0, 1000));
                    },
                    "q2/truth.jpg", "cannot be shown"},
        RefusedCase{"BackgroundBareFrameHeader",
                    [](auto& s, auto&) { write_file(s / "q1/bg.jpg", jpeg_header(768, 1024)); },
                    "q1/bg.jpg", "cannot be shown"},
        RefusedCase{"IndexPictureTooLarge",
                    [](auto& s, auto&) { write_file(s / "q1/index.png", png_picture(800, 1100)); },
                    "q1/index.png", "at most 768x1024"},
        RefusedCase{"PondrixMissing",
                    [](auto& s, auto&) { fs::remove(s / "q2/pondrix3.png"); },
                    "q2/pondrix3.png", "is missing"},
        RefusedCase{"EnlargeablePairIncomplete",
                    [](auto& s, auto&) { fs::remove(s / "q1/pondrix2_large.jpg"); },
                    "q1/pondrix2_large.jpg", "pair"},
        RefusedCase{"ThumbnailWrongSize",
                    [](auto& s, auto&) {
                      // Only the width is wrong, so the case fails if the check looks at the
                      // height alone.
                      write_file(s / "q1/pondrix2_small.png", png_picture(160, 150));
                    },
                    "q1/pondrix2_small.png", "expected 150x150"},
        RefusedCase{"SeventhPondrix",
                    [](auto& s, auto&) {
                      // The picture has the 768x824 of a pondrix page, which leaves its name as
                      // the reason for the refusal.
                      write_file(s / "q1/pondrix7.png", png_picture(768, 824));
                    },
                    "q1/pondrix7.png", "not part of a question folder"},
        RefusedCase{"PageTextBoxLeavesThePicture",
                    [](auto& s, auto&) { write_words(s, "0 900 768 25 Why is it wet?\n"); },
                    "q1/question_words.txt", "line 1: the box leaves question.png (768x924)"},
        RefusedCase{"PondrixPageTextBoxLeavesThePicture",
                    [](auto& s, auto&) {
                      // The first box ends at 10 + 30 = 40 and fits; the second ends at 800 + 25 =
                      // 825, one pixel below a picture 824 high. The good line in front proves
                      // that the message counts lines from 1 and names the one at fault.
                      write_file(s / "q2/pondrix3_words.txt", "0 10 100 30 Yes\n0 800 100 25 No\n");
                    },
                    "q2/pondrix3_words.txt", "line 2: the box leaves pondrix3.png (768x824)"},
        RefusedCase{"PageTextEmptyBox",
                    [](auto& s, auto&) { write_words(s, "10 10 0 40 Why\n"); },
                    "q1/question_words.txt", "at least one pixel"},
        RefusedCase{"PageTextNegativeNumber",
                    [](auto& s, auto&) { write_words(s, "-10 10 50 40 Why\n"); },
                    "q1/question_words.txt", "four whole numbers"},
        RefusedCase{"PageTextHugeNumber",
                    [](auto& s, auto&) { write_words(s, "10 10 4294967306 40 Why\n"); },
                    "q1/question_words.txt", "four whole numbers"},
        RefusedCase{"PageTextBoxWithoutText",
                    [](auto& s, auto&) { write_words(s, "10 10 50 40  \n"); },
                    "q1/question_words.txt", "no text"},
        RefusedCase{"PageTextWithTab",
                    [](auto& s, auto&) { write_words(s, "10 10 50 40 Why\tnot\n"); },
                    "q1/question_words.txt", "a tab, a control character"},
        RefusedCase{"PageTextWithDirectionOverride",
                    [](auto& s, auto&) { write_words(s, "10 10 50 40 Why \xE2\x80\xAE" "aes\n"); },
                    "q1/question_words.txt", "writing-direction mark"},
        RefusedCase{"PageTextWithLineSeparator",
                    [](auto& s, auto&) { write_words(s, "10 10 50 40 Why\xE2\x80\xA8" "not\n"); },
                    "q1/question_words.txt", "line separator"},
        RefusedCase{"PageTextNotUtf8",
                    [](auto& s, auto&) { write_words(s, "10 10 50 40 Why \xC3\x28\n"); },
                    "q1/question_words.txt", "UTF-8"},
        RefusedCase{"PageTextLineTooLong",
                    [](auto& s, auto&) { write_words(s, page_text_lines(1, std::string(501, 'a'))); },
                    "q1/question_words.txt", "at most 500 bytes"},
        RefusedCase{"PageTextTooManyLines",
                    [](auto& s, auto&) { write_words(s, page_text_lines(201, "a")); },
                    "q1/question_words.txt", "line 201: a page has at most 200 lines"},
        RefusedCase{"PageTextTooManyWords",
                    [](auto& s, auto&) {
                      // Five words repeated 48 times make 240 words a line, and five such lines
                      // make exactly 1200, the limit. The last line adds two, hence 1202 in the
                      // message. A long line is 13 + 480 = 493 bytes, and the file has six lines
                      // and about 2500 bytes, so the limits on line length, line count and file
                      // size are all kept.
                      std::string words;
                      for (int i = 0; i < 48; ++i) words += "a b c d e ";
                      write_words(s, page_text_lines(5, words) + page_text_lines(1, "one more"));
                    },
                    "q1/question_words.txt", "at most 1200 words, this one 1202"},
        RefusedCase{"PageTextTooLarge",
                    [](auto& s, auto&) { write_words(s, page_text_lines(40, std::string(450, 'a'))); },
                    "q1/question_words.txt", "is larger than 16384 bytes"},
        RefusedCase{"PageTextWithoutLines",
                    [](auto& s, auto&) { write_words(s, "\n  \n"); },
                    "q1/question_words.txt", "holds no line of text"},
        RefusedCase{"PageTextIsALink",
                    [](auto& s, auto& e) {
                      // The target is a well-formed page text whose box fits the picture, so the
                      // link itself is what gets refused, not what it leads to.
                      write_file(e / "words.txt", "10 10 50 40 Why\n");
                      fs::create_symlink(e / "words.txt", s / "q1/question_words.txt");
                    },
                    "q1/question_words.txt", "is a link"},
        RefusedCase{"PageTextOfNoPage",
                    [](auto& s, auto&) { write_file(s / "q1/pondrix7_words.txt", "10 10 50 40 Hi\n"); },
                    "q1/pondrix7_words.txt", "not part of a question folder"},
        RefusedCase{"StrayTopLevelFile",
                    [](auto& s, auto&) { write_file(s / "notes.txt", "todo"); }, "notes.txt",
                    "not part of an author's folder"},
        RefusedCase{"QuestionGap", [](auto& s, auto&) { fs::rename(s / "q2", s / "q3"); }, "q2",
                    "numbered from 1 without gaps"},
        RefusedCase{"LeadingZeroFolder",
                    [](auto& s, auto&) { fs::rename(s / "q2", s / "q02"); }, "q02",
                    "not part of an author's folder"},
        RefusedCase{"NoQuestions",
                    [](auto& s, auto&) {
                      // The manifest and the list picture stay, so the folder lacks nothing but
                      // its questions. No single file is to blame, and the problem names the
                      // source folder.
                      fs::remove_all(s / "q1");
                      fs::remove_all(s / "q2");
                    },
                    "", "holds no question folder"},
        RefusedCase{"PictureIsALink",
                    [](auto& s, auto& e) {
                      // A picture of the right kind and size, so that a check which followed the
                      // link would find nothing wrong.
                      write_file(e / "picture.png", png_picture(768, 924));
                      // create_symlink fails if the path already exists, so the real picture has
                      // to go first.
                      fs::remove(s / "q1/question.png");
                      fs::create_symlink(e / "picture.png", s / "q1/question.png");
                    },
                    "q1/question.png", "is a link"},
        RefusedCase{"QuestionFolderIsALink",
                    [](auto& s, auto& e) {
                      // The complete folder is moved away and linked back under its old name, so
                      // its contents are still good when reached through the link. A rename cannot
                      // cross file systems, so both temporary folders must be on the same one.
                      fs::rename(s / "q2", e / "q2");
                      fs::create_directory_symlink(e / "q2", s / "q2");
                    },
                    "q2", "must be a folder"}),
    [](const ::testing::TestParamInfo<RefusedCase>& case_info) { return case_info.param.label; });

// Several files are spoiled at once to show that checking goes on after the first problem. It is a
// plain TEST because the data folder has to start empty, while the fixture above publishes a
// package into it.
TEST(AuthoringProblemsTest, EveryProblemIsOneMessageNamingItsFile) {
  px::test::TempDir data, source;
  write_author_folder(source.path(), folder_recipe("sea", {"One", "Two"}));
  // The size is the one expected of list.png; only the format is wrong.
  write_file(source / "list.png", jpeg_picture(569, 627));
  // Right format, but width and height are swapped from the expected 768x1024.
  write_file(source / "q2/bg.jpg", jpeg_picture(1024, 768));
  // One caption breaks two rules, the bar and the three zeros, and must give two problems for the
  // same file.
  write_file(source / "q2/question.txt", "Why|how, 000?");

  const PublishOutcome outcome = add_package(data.path(), source.path());

  const std::string q2 = (source / "q2").generic_string();
  // The order is part of what is checked: the list picture first, then q2 with its caption before
  // its background. question.txt stands twice, once for each rule it breaks, and q1 must not
  // appear.
  const std::vector<std::string> expected_files = {(source / "list.png").generic_string(),
                                                   q2 + "/question.txt", q2 + "/question.txt",
                                                   q2 + "/bg.jpg"};
  // Has to be fatal, because the loop indexes the problems by the length of the expected list.
  // Equal sizes also rule out an extra problem.
  ASSERT_EQ(outcome.problems.size(), expected_files.size());
  for (size_t i = 0; i < expected_files.size(); ++i) {
    EXPECT_TRUE(outcome.problems[i].starts_with(expected_files[i] + ": ")) << outcome.problems[i];
  }
  EXPECT_TRUE(fs::is_empty(data.path())) << "a refused folder does not even create the database";
}

}  // namespace
}  // namespace pondrix::content::test
