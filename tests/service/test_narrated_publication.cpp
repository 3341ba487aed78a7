// Page texts beside a question's pictures become the pages' narration in the question archive:
// audio and a timing file under the page's stem, whose words follow the author's lines in order,
// each inside its line's box, read at a small child's pace. The author's text never reaches a shell
// or festival's Scheme as code. On a machine without the synthesiser a folder with page texts is
// refused, naming what to install, and one without them is published as ever.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "platform/zip_extraction.h"
#include "service/authoring/package_publisher.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/tool_process.h"
#include "tests/support/reading_pace.h"
#include "tests/support/temp_dir.h"
#include "tests/support/voice_timing_check.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

struct Line {
  int x, y, w, h;
  std::string text;
};

struct PageLines {
  std::string file;  // in q1/
  std::string stem;
  int width, height;
  std::vector<std::vector<Line>> passages;
};

std::string page_text(const PageLines& page) {
  std::string out;
  for (const auto& passage : page.passages) {
    if (!out.empty()) out += "\n";
    for (const Line& l : passage) {
      out += std::to_string(l.x) + " " + std::to_string(l.y) + " " + std::to_string(l.w) + " " +
             std::to_string(l.h) + " " + l.text + "\n";
    }
  }
  return out;
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class NarratedPublicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_author_folder(source.path(),
                        folder_recipe("sea", {"Why is the sea salty?", "Why do waves roll?"}));
    // Text that a shell or a Scheme reader would take for code is only ever spoken.
    const std::string marker = (elsewhere / "ran").string();
    pages = {
        {"question_words.txt",
         "question",
         768,
         924,
         {{{60, 50, 648, 90, "Why is the sea"}, {150, 140, 470, 90, "so \"salty\"?"}},
          {{40, 700, 690, 60, "\") (system \"touch " + marker + "\") (\""},
           {40, 760, 690, 60, "$(touch " + marker + ") `touch " + marker + "`; it's fine."}}}},
        {"pondrix2_words.txt",
         "pondrix2",
         768,
         824,
         {{{34, 30, 700, 70, "Fish cry salty tears!"}}, {{500, 760, 200, 40, "Mia, 7"}}}},
        {"truth_words.txt",
         "truth",
         768,
         5000,
         {{{70, 240, 628, 60, "Rain washes salt"}},
          {{40, 500, 690, 50, "Rivers carry tiny bits of salt"},
           {40, 550, 690, 50, "from the rocks. The sea keeps it."}}}},
    };
    for (const PageLines& page : pages) write_file(source / "q1" / page.file, page_text(page));
  }

  std::map<std::string, std::string> unpack(const std::string& archive) {
    const fs::path documents = device / archive;
    fs::create_directories(documents);
    const px::ExtractResult result =
        px::extract_zip((data / ("files/sea/" + archive)).string(), documents.string());
    EXPECT_TRUE(result.ok) << archive << ": " << result.error;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(documents)) {
      if (entry.is_regular_file()) {
        files[fs::relative(entry.path(), documents).generic_string()] = read_file(entry.path());
      }
    }
    return files;
  }

  px::test::TempDir data;
  px::test::TempDir source;
  px::test::TempDir elsewhere;
  px::test::TempDir device;
  std::vector<PageLines> pages;
};

void expect_narration_follows_the_lines(const PageLines& page, const std::string& timing) {
  SCOPED_TRACE(page.stem);
  auto read = px::test::read_voice_timing(timing, page.width, page.height);
  ASSERT_TRUE(std::holds_alternative<std::vector<px::test::VoiceWord>>(read))
      << std::get<std::string>(read) << "\n"
      << timing;
  const auto& words = std::get<std::vector<px::test::VoiceWord>>(read);
  std::size_t i = 0;
  int passage_end = -1;
  for (const auto& passage : page.passages) {
    if (passage_end >= 0 && i < words.size()) {
      // The passages are spoken one after the other, with a breath between them.
      EXPECT_GT(words[i].start_ms, passage_end);
    }
    for (const Line& line : passage) {
      int left = line.x;
      for (const std::string& expected : words_of(line.text)) {
        ASSERT_LT(i, words.size());
        const px::test::VoiceWord& w = words[i++];
        EXPECT_EQ(w.word, expected);
        // Each word takes its own part of its line's box, left to right.
        EXPECT_EQ(w.y, line.y);
        EXPECT_EQ(w.h, line.h);
        EXPECT_GE(w.x, left) << w.word;
        EXPECT_LE(w.x + w.w, line.x + line.w) << w.word;
        left = w.x + w.w;
        passage_end = w.end_ms;
      }
    }
  }
  EXPECT_EQ(i, words.size());
  EXPECT_GT(words.back().end_ms, words.front().start_ms);
  // Never quicker than a small child's pace, with a clear pause between sentences. The
  // question page's commands and paths are spelt out, slower than their words as written.
  EXPECT_LE(px::test::words_a_minute(words), px::test::kChildPaceTo);
  if (page.stem != "question") {
    EXPECT_GE(px::test::words_a_minute(words), px::test::kChildPaceFrom);
  }
  if (const auto pause = px::test::shortest_sentence_pause_ms(words)) {
    EXPECT_GE(*pause, px::test::kClearSentencePauseMs);
  }
}

TEST_F(NarratedPublicationTest, PageTextsAreNarratedBesideThePicturesOfTheQuestionArchive) {
  const PublishOutcome outcome = add_package(data.path(), source.path());
  ASSERT_TRUE(outcome.ok()) << outcome.problems.front();

  const auto files = unpack("sea_pdx1.zip");
  for (const PageLines& page : pages) {
    const std::string audio = "sea_pdx1/" + page.stem + "_voice.mp3";
    const std::string timing = "sea_pdx1/" + page.stem + "_voice.txt";
    ASSERT_TRUE(files.contains(audio) && files.contains(timing)) << page.stem;
    // MPEG audio: the file opens with a frame's sync bits.
    ASSERT_GT(files.at(audio).size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(files.at(audio)[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(files.at(audio)[1]) & 0xE0, 0xE0);
    expect_narration_follows_the_lines(page, files.at(timing));
  }
  // Only the pages with a text are narrated.
  for (const std::string stem : {"pondrix1", "pondrix3", "pondrix6"}) {
    EXPECT_FALSE(files.contains("sea_pdx1/" + stem + "_voice.txt")) << stem;
  }
  for (const auto& [name, bytes] : unpack("sea_pdx2.zip")) {
    EXPECT_EQ(name.find("_voice."), std::string::npos) << name;
  }
  EXPECT_FALSE(fs::exists(elsewhere / "ran")) << "the author's text was run as a command";
}

TEST_F(NarratedPublicationTest, WithoutTheSynthesiserPageTextsAreRefusedNamingWhatToInstall) {
  // A PATH of one empty folder: no festival, sox or lame.
  const std::string bare_path = "PATH=" + elsewhere.path().string();
  const std::vector<std::string> add = {"/usr/bin/env",        bare_path, PONDRIX_CONTENT_TOOL,
                                        "add-package",         "--data",  data.path().string(),
                                        source.path().string()};
  const ToolRun refused = run_program(add);
  EXPECT_NE(refused.exit_code, 0);
  const std::string named = (source / "q1/question_words.txt").generic_string() + ": ";
  EXPECT_NE(refused.err.find(named), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("festival festvox-us-slt-hts sox lame"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(data / "files/sea"));

  for (const PageLines& page : pages) fs::remove(source / "q1" / page.file);
  const ToolRun published = run_program(add);
  EXPECT_EQ(published.exit_code, 0) << published.err;
  for (const auto& [name, bytes] : unpack("sea_pdx1.zip")) {
    EXPECT_EQ(name.find("_voice."), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace pondrix::content::test
