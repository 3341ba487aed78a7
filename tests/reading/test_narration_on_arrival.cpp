// A page shown before its narration's files have come (the browser fetches resources when
// first needed): it is as without narration until they are here, then it offers "read to
// me" and, with the setting on, reads itself; a page turned meanwhile is not read late.
// The files' arrival is the test's: it says what is on its way and writes it when it comes.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/reading/read_aloud_fixture.h"

namespace pondrix::test {
namespace {

using Events = std::vector<std::string>;

class NarrationOnArrival : public ReadAloudTest {
 protected:
  void SetUp() override {
    read_aloud(true);
    h().platform().files().arrival = [this](const std::string& file, bool now) {
      if (now) asked_.insert(file);
      return coming_.contains(file);
    };
  }

  // The page's two files are on their way.
  void on_its_way(const std::string& stem) {
    for (const char* ending : {"_voice.txt", "_voice.mp3"})
      coming_.insert(h().platform().files().path(px::Root::resources, kZebra + stem + ending));
  }
  void arrive(const std::string& stem, const std::string& timing) {
    write_builtin_voice(stem, timing);
    for (const char* ending : {"_voice.txt", "_voice.mp3"})
      coming_.erase(h().platform().files().path(px::Root::resources, kZebra + stem + ending));
  }

  std::set<std::string> coming_, asked_;
};

TEST_F(NarrationOnArrival, APageReadsItselfOnceItsFilesHaveCome) {
  on_its_way("home");
  open_builtin("page1st");
  EXPECT_EQ(asked_.size(), 2u) << "the page's files were not asked for first";
  h().advance(500);
  EXPECT_EQ(voice_events(), Events{});
  EXPECT_FALSE(replay_shown());

  arrive("home", kZebraQuestionTiming);
  h().advance(150);
  const std::string sound = std::string(kZebra) + "home_voice.mp3";
  EXPECT_EQ(voice_events(), (Events{"load " + sound, "play " + sound}));
  EXPECT_TRUE(replay_shown());
  EXPECT_NE(marker(), "none");
}

TEST_F(NarrationOnArrival, APageTurnedBeforeItsFilesCameIsNotReadLate) {
  write_builtin_voice("pdx2", "pondrix-voice 1\n0 700 10 20 300 80 Stripes\n");
  on_its_way("pdx1");
  open_builtin("quespage", 1);
  h().advance(1100);
  ASSERT_TRUE(h().tap_name("forward_button"));
  const std::string second = std::string(kZebra) + "pdx2_voice.mp3";
  EXPECT_EQ(voice_events(), (Events{"load " + second, "play " + second}));

  arrive("pdx1", "pondrix-voice 1\n0 500 100 700 200 60 One\n");
  h().advance(300);
  EXPECT_EQ(voice_events(), Events{});
  EXPECT_EQ(marker(), "31,16 308x88");  // still on the second page's word
}

}  // namespace
}  // namespace pondrix::test
