// The open-questions list: what a fetch shows, what the app holds on to between
// openings, the loading state, the offline alert and where taps lead.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "tests/contest/contest_fixture.h"
#include "tests/support/resources_without.h"

namespace pondrix::test {
namespace {

using OpenQuestions = ContestTest;

constexpr float kListTop = 80;

const std::vector<std::string> kStrips = {
    "index_option2/10.jpg", "index_option2/9.jpg", "index_option2/7.jpg",
    "index_option2/6.jpg",  "index_option2/5.jpg", "index_option2/4.jpg",
    "index_option2/3.jpg",  "index_option2/2.jpg", "index_option2/1.jpg"};

// Rows as they should be drawn for these captions: closed up from the top of the list,
// each on the next strip of the cycle.
std::vector<ShownRow> expected_rows(const std::vector<std::string>& captions) {
  std::vector<ShownRow> out;
  for (size_t i = 0; i < captions.size(); ++i)
    out.push_back({kStrips[i % kStrips.size()], captions[i], kListTop + 150.0f * float(i)});
  return out;
}

std::vector<OpenQuestion> active_questions(int count) {
  std::vector<OpenQuestion> out;
  for (int i = 1; i <= count; ++i) out.push_back({"Draw question " + std::to_string(i)});
  return out;
}

// A reply that the test lets go when it chooses, so the screen can be seen loading.
class HeldReply {
 public:
  explicit HeldReply(std::string body) : body_(std::move(body)), released_(gate_.get_future()) {}
  ~HeldReply() { release(); }
  px::test::FaultReply wait() const {
    released_.wait();
    return {200, body_};
  }
  void release() {
    if (!released_once_) gate_.set_value();
    released_once_ = true;
  }

 private:
  std::string body_;
  std::promise<void> gate_;
  std::shared_future<void> released_;
  bool released_once_ = false;
};

TEST_F(OpenQuestions, RepliesShowARowPerActiveQuestionClosedUp) {
  struct Case {
    const char* what;
    std::vector<OpenQuestion> reply;
    std::vector<std::string> captions;
  };
  const std::vector<Case> cases = {
      {"one active question", {{"Draw why cats purr"}}, {"Draw why cats purr"}},
      {"ten active questions: the tenth starts the strips again",
       active_questions(10),
       {"Draw question 1", "Draw question 2", "Draw question 3", "Draw question 4",
        "Draw question 5", "Draw question 6", "Draw question 7", "Draw question 8",
        "Draw question 9", "Draw question 10"}},
      {"the second is closed",
       {{"First", "Active"}, {"Second", "Closed"}, {"Third", "Active"}},
       {"First", "Third"}},
      {"status compared exactly",
       {{"Lower", "active"}, {"Spaced", "Active "}, {"Exact", "Active"}},
       {"Exact"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reply_questions(open_questions_reply(c.reply));
    service_requests();
    open_list();
    EXPECT_EQ(service_requests(),
              (std::vector<std::string>{"/probe", "/get_questions.php?count=0"}));
    EXPECT_EQ(rows(), expected_rows(c.captions));
    EXPECT_EQ(h.state().k_opn, static_cast<int>(c.reply.size()));
    for (size_t i = 0; i < c.reply.size(); ++i) {
      EXPECT_EQ(h.state().op_qu.at(i), c.reply[i].question);
      EXPECT_EQ(h.state().status.at(i), c.reply[i].status);
    }
  }
}

TEST_F(OpenQuestions, LoadingEndsWithTitleToggleAndNoBackdropEvenWithNothingToShow) {
  open_list();
  EXPECT_TRUE(shown("title"));
  EXPECT_EQ(h.find_name("title")->text_label(), "Open Questions");
  EXPECT_TRUE(shown("sound_toggle"));
  EXPECT_FALSE(h.find_name("sync_backdrop"));
  EXPECT_FALSE(h.platform().native().activity_indicator());
  EXPECT_EQ(rows(), std::vector<ShownRow>{});
  EXPECT_FALSE(h.alert()) << "no message for an empty list";
  EXPECT_EQ(h.state().k_opn, 0);
}

TEST_F(OpenQuestions, UnusableRepliesShowTheRowsOfTheEarlierFetch) {
  reply_questions(open_questions_reply({{"Kept one"}, {"Closed one", "Closed"}, {"Kept two"}}));
  open_list();
  const auto first = rows();
  ASSERT_EQ(first, expected_rows({"Kept one", "Kept two"}));

  for (const std::string body : {"no data", "[]", "{\"question\":\"x\"}", "<html>", "[1, 2]"}) {
    SCOPED_TRACE(body);
    reply_questions(body);
    h.go("pdx_contest_form");
    open_list();
    EXPECT_EQ(rows(), first);
    EXPECT_EQ(h.state().k_opn, 3);
    EXPECT_FALSE(h.alert());
  }

  // A shorter list replaces the held one; the entries left over are never shown.
  reply_questions(open_questions_reply({{"Only one"}}));
  open_list();
  EXPECT_EQ(rows(), expected_rows({"Only one"}));
  EXPECT_EQ(h.state().k_opn, 1);
}

TEST_F(OpenQuestions, ServiceUnreachableAfterTheProbeKeepsTheHeldList) {
  reply_questions(open_questions_reply({{"Held"}}));
  open_list();
  h.state().webservice_url = "http://127.0.0.1:" + std::to_string(px::test::closed_port()) + "/";
  open_list();
  EXPECT_EQ(rows(), expected_rows({"Held"}));
  EXPECT_FALSE(h.alert());
  EXPECT_TRUE(shown("title"));
}

TEST_F(OpenQuestions, WhileLoadingTheBackdropAndIndicatorShowAndTheBackButtonWorks) {
  HeldReply held(open_questions_reply({{"Late question"}}));
  server.on("/get_questions.php",
            [&held](const px::test::ReceivedRequest&) { return held.wait(); });
  h.go("web_view_load", px::Slide::from_right);
  h.advance(500);

  EXPECT_TRUE(shown("sync_backdrop"));
  EXPECT_TRUE(h.platform().native().activity_indicator());
  EXPECT_FALSE(shown("title"));
  EXPECT_FALSE(shown("sound_toggle"));
  EXPECT_EQ(h.find_name("title")->text_label(), "Open Questions");

  ASSERT_TRUE(h.tap_name("back_img23"));
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_LT(incoming_offset(), 0) << "back slides the packages screen in from the left";
  EXPECT_FALSE(h.platform().native().activity_indicator());

  // The reply after leaving fills the held list and draws nothing.
  held.release();
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_EQ(h.state().k_opn, 1);
  EXPECT_EQ(h.state().op_qu.at(0), "Late question");
  EXPECT_FALSE(h.find_text("Late question"));
  EXPECT_FALSE(h.find_text("Open Questions"));

  // The next opening shows it although the service has nothing now.
  reply_questions("no data");
  open_list();
  EXPECT_EQ(rows(), expected_rows({"Late question"}));
}

TEST_F(OpenQuestions, BackActsOnlyWhileThePhaseIsOpen) {
  open_list();
  h.state().phase = 0;
  ASSERT_TRUE(h.tap_name("back_img23"));
  h.advance(500);
  EXPECT_EQ(h.scene(), "web_view_load");

  h.state().phase = "1";
  ASSERT_TRUE(h.tap_name("back_img23"));
  EXPECT_EQ(h.scene(), "index_menu2");
}

TEST_F(OpenQuestions, NoNetworkShowsTheAlertThenThePackagesScreenFromTheRight) {
  go_offline();
  h.go("web_view_load", px::Slide::from_right);
  ASSERT_TRUE(h.settle());

  const px::Alert* alert = h.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Pondrix");
  EXPECT_EQ(alert->message, "No internet connection found");
  EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
  EXPECT_FALSE(h.platform().native().activity_indicator());
  EXPECT_EQ(h.scene(), "web_view_load");
  EXPECT_EQ(service_requests(), std::vector<std::string>{}) << "no request without a connection";

  ASSERT_TRUE(h.press(1));
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_GT(incoming_offset(), 0);
  EXPECT_FALSE(h.alert());
}

TEST_F(OpenQuestions, ARowLeadsToTheEntryPageAndTheGapBelowDoesNothing) {
  reply_questions(open_questions_reply({{"Tap me"}, {"Or me"}}));
  open_list();

  h.tap(384, kListTop + 2 * 150 + 100);  // below the last row
  h.advance(500);
  EXPECT_EQ(h.scene(), "web_view_load");

  h.tap(700, kListTop + 150 + 140);  // the far end of row 2
  EXPECT_EQ(h.scene(), "pdx_contest_form");
  EXPECT_GT(incoming_offset(), 0);
}

// The strip pictures of the first two rows are missing; they are built before the
// harness, which reads the resources as it starts.
struct FirstStripsMissing {
  ResourcesWithout resources{{"index_option2/10.jpg", "index_option2/9.jpg"}};
};

class OpenQuestionsWithoutStrips : private FirstStripsMissing, public ContestTest {
 protected:
  OpenQuestionsWithoutStrips() : ContestTest(resources.path()) {}
};

TEST_F(OpenQuestionsWithoutStrips, ARowWhoseStripIsMissingStillLeadsToTheEntryPage) {
  reply_questions(open_questions_reply({{"Tap me"}, {"Or me"}}));
  open_list();
  EXPECT_FALSE(h.find_name("row1"));  // no strip is drawn
  ASSERT_TRUE(h.find_text("Tap me"));

  h.tap(700, kListTop + 140);  // the far end of row 1, beside its caption
  EXPECT_EQ(h.scene(), "pdx_contest_form");
}

}  // namespace
}  // namespace pondrix::test
