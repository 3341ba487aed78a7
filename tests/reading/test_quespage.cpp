// The pondrix pager: the positions it pages through for both kinds of question, the
// clouds and when they judge, the thumbnail and the large view, and the like.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/db_load.h"
#include "tests/reading/question_stage_fixture.h"
#include "tests/support/fault_server.h"

namespace pondrix::test {
namespace {

using std::chrono::milliseconds;

// Screen positions for taps by place: such a tap goes to whatever lies on top there, which a tap
// by node name would not show.
constexpr px::Vec2 kBack{80, 974}, kLike{574, 974}, kForward{686, 974};
// Points on the two clouds once they have landed. Earlier in the flight, a tap here judges
// nothing.
constexpr px::Vec2 kRedCloud{121, 884}, kBlueCloud{579, 889};

enum class Forward { left_swipe, forward_button, red_cloud };
enum class Back { right_swipe, back_button };

const char* name_of(Forward control) {
  switch (control) {
    case Forward::left_swipe:
      return "left swipe";
    case Forward::forward_button:
      return "forward button";
    case Forward::red_cloud:
      return "red cloud";
  }
  // Reached only by a value outside the enumerators; it gives the function a return on that path
  // too.
  return "";
}

class Pager : public QuestionStageTest {
 protected:
  void tap(px::Vec2 at) { app().tap(at.x, at.y); }
  // A control whose place the test is not about, by its node name.
  void tap(const char* name) { ASSERT_TRUE(app().tap_name(name)) << name; }

  // Makes one forward move with the given control. The red cloud costs a second of app time first,
  // so a caller that counts milliseconds must allow for it.
  void forward_by(Forward control) {
    switch (control) {
      case Forward::left_swipe:
        swipe(-200);
        break;
      case Forward::forward_button:
        tap("forward_button");
        break;
      case Forward::red_cloud:
        // The wait belongs in here, not in the caller, because a new pondrix starts its clouds
        // from their starting places again; a second call without it would tap too early.
        app().advance(1000);  // the clouds arrive
        tap(kRedCloud);
        break;
    }
  }

  void back_by(Back control) {
    if (control == Back::right_swipe)
      swipe(200);
    else
      tap("back_img23");
  }

  // The sounds loaded since the last call, by resource path.
  std::vector<std::string> sounds_loaded() {
    std::vector<std::string> paths;
    // Taking the events empties the app's list, and those that are not loads are dropped as well.
    // Tests therefore also call this and ignore the result, to forget the sounds made while a page
    // was opened.
    for (const auto& event : app().take_audio_events())
      if (event.event == "load") paths.push_back(event.path);
    return paths;
  }
};

// Whole lists are compared, so a second sound or a doubled clap fails a test just as a missing one
// does.
const std::vector<std::string> kClap = {"sound/Claps.mp3"};
const std::vector<std::string> kNone = {};

// Opens one position before the last and moves forward twice: the first move must stay in the
// pager and show the last picture, the second must leave for the truth. For the built-in question
// that is 4 to 5, then out.
TEST_F(Pager, EveryForwardControlLeavesForTheTruthFromTheLastPosition) {
  struct Source {
    const char* what;
    const char* folder;  // nullptr: the downloaded question
    // The position, not the picture number. Downloaded questions show pondrix 1 at position 2, so
    // position 7 shows 3dx6; built-in ones start at position 1, so position 5 shows pdx5.
    int last;
    std::string last_picture;
  };
  const Source sources[] = {
      {"downloaded", nullptr, 7, "animals_pdx3/3dx6.png"},
      {"built-in with five", kFivePondrixes, 5, std::string(kFivePondrixes) + "pdx5.png"},
  };
  for (Forward control : {Forward::left_swipe, Forward::forward_button, Forward::red_cloud}) {
    for (const Source& source : sources) {
      SCOPED_TRACE(std::string(name_of(control)) + ", " + source.what);
      start();
      if (source.folder) {
        open_builtin(source.folder, source.last - 1);
      } else {
        // Two empty sets give no pondrix a small or large picture, so no thumbnail takes part in
        // this test.
        install_downloaded({}, {});
        open_downloaded(source.last - 1);
      }
      // Forgets the sounds of opening the page, so that the next check sees those of the move
      // alone.
      sounds_loaded();

      forward_by(control);
      EXPECT_EQ(app().scene(), "quespage");
      EXPECT_EQ(pondrix_shown(), source.last_picture);
      EXPECT_EQ(sounds_loaded(), control == Forward::red_cloud ? kClap : kNone);

      forward_by(control);
      EXPECT_EQ(app().scene(), "truth_disp");
      EXPECT_EQ(entered_from(), "right");
      // The truth page is handed the position it was entered from: 7 for the downloaded question,
      // 5 for the built-in one.
      EXPECT_EQ(app().state().prev_scr_truth, source.last);
      EXPECT_EQ(app().state().scr_coun, source.last);
      EXPECT_EQ(app().state().truth_toggle, 0);
      EXPECT_EQ(sounds_loaded(), kNone);  // no clap on the way to the truth
    }
  }
}

TEST_F(Pager, BuiltinQuestionShowsItsPondrixesUpToTheFirstMissingAndAtMostSeven) {
  struct Case {
    const char* folder;
    int shown;
  };
  for (const Case& c : {Case{kEightPondrixes, 7}, Case{kGapAfterFour, 4}}) {
    SCOPED_TRACE(c.folder);
    start();
    open_builtin(c.folder, 1);
    // One tap for each picture, the last included: with four shown, taps one to three turn pages
    // and the fourth leaves for the truth.
    for (int k = 1; k <= c.shown; ++k) {
      EXPECT_EQ(pondrix_shown(), std::string(c.folder) + "pdx" + std::to_string(k) + ".png");
      tap("forward_button");
    }
    EXPECT_EQ(app().scene(), "truth_disp");
    EXPECT_EQ(app().state().prev_scr_truth, c.shown);
  }
}

TEST_F(Pager, BackBeforeTheFirstPondrixLeadsToTheQuestionPage) {
  for (bool downloaded : {false, true}) {
    for (Back control : {Back::right_swipe, Back::back_button}) {
      SCOPED_TRACE(std::string(downloaded ? "downloaded" : "built-in") +
                   (control == Back::right_swipe ? ", right swipe" : ", back button"));
      start();
      if (downloaded) {
        install_downloaded({}, {});
        // Position 3 shows pondrix 2 here, as position 2 does for the built-in question below.
        // Both kinds thus start one step after their first pondrix, and two moves back must reach
        // the question page.
        open_downloaded(3);
      } else {
        open_builtin(kFivePondrixes, 2);
      }
      back_by(control);
      EXPECT_EQ(app().scene(), "quespage");
      EXPECT_EQ(pondrix_shown(),
                downloaded ? "animals_pdx3/3dx1.png" : std::string(kFivePondrixes) + "pdx1.png");
      back_by(control);
      EXPECT_EQ(app().scene(), "page1st");
      EXPECT_EQ(entered_from(), "left");
    }
  }
}

TEST_F(Pager, CloudsJudgeOnlyOnceTheyHaveArrived) {
  start();
  open_builtin(kFivePondrixes, 1);
  const std::string first = std::string(kFivePondrixes) + "pdx1.png";
  sounds_loaded();

  // Half of the one-second flight: the clouds are visible on their way but do not judge yet.
  app().advance(500);
  tap(kRedCloud);
  tap(kBlueCloud);
  // The cloud's bounds are read at this moment, so the tap meets the cloud where it is and not
  // where it will land.
  app().tap(node("red_cloud")->world_bounds().x + 250, 900);  // on the flying cloud itself
  EXPECT_EQ(pondrix_shown(), first);
  EXPECT_EQ(sounds_loaded(), kNone);

  // Completes the second. Blue is tapped before red because yes keeps the page, while no would
  // replace it and start a new flight.
  app().advance(500);
  tap(kBlueCloud);  // yes: oh-oh, and the page stays
  EXPECT_EQ(pondrix_shown(), first);
  EXPECT_EQ(sounds_loaded(), std::vector<std::string>{"sound/oh_ohhh.mp3"});
  tap(kRedCloud);  // no: claps, and the next pondrix
  EXPECT_EQ(pondrix_shown(), std::string(kFivePondrixes) + "pdx2.png");
  EXPECT_EQ(sounds_loaded(), kClap);
}

// A child taps the cloud they see: all of each cloud that shows above the footer takes
// its answer, the tap areas under them still do, and what is clear or hidden does not.
TEST_F(Pager, EachCloudAnswersWhereverItShows) {
  enum class Answer { no, yes, none };
  struct Case {
    const char* what;
    px::Vec2 at;
    Answer answer;
  };
  const Case cases[] = {
      {"the o! of the red cloud's No!", {280, 880}, Answer::no},
      {"the red cloud's left end", {45, 918}, Answer::no},
      {"the red cloud's right end", {332, 918}, Answer::no},
      {"the red tap area's corner, off the cloud", {60, 852}, Answer::no},
      {"the blue cloud's left end", {420, 918}, Answer::yes},
      {"the blue cloud's right end", {705, 918}, Answer::yes},
      {"the blue tap area's part under the footer", {579, 930}, Answer::yes},
      {"a clear corner of the red cloud's picture", {0, 850}, Answer::none},
      {"a clear corner of the blue cloud's picture", {760, 850}, Answer::none},
      {"between the clouds", {384, 870}, Answer::none},
      {"the red cloud's part under the footer", {300, 960}, Answer::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh start for each case, since a no moves to pondrix 2 and would leave the next case on
    // the wrong page.
    start();
    open_builtin(kFivePondrixes, 1);
    sounds_loaded();
    app().advance(1000);  // the clouds arrive
    tap(c.at);
    const bool moved_on = pondrix_shown() == std::string(kFivePondrixes) + "pdx2.png";
    EXPECT_EQ(moved_on, c.answer == Answer::no);
    // The picture alone cannot tell yes from no answer, as both keep the page; the sound separates
    // them.
    EXPECT_EQ(sounds_loaded(), c.answer == Answer::no ? kClap
                               : c.answer == Answer::yes
                                   ? std::vector<std::string>{"sound/oh_ohhh.mp3"}
                                   : kNone);
  }
}

TEST_F(Pager, MoveDuringTheFlyInStartsTheNextCloudsFromTheirStartingPlaces) {
  start();
  open_builtin(kFivePondrixes, 1);
  app().advance(500);
  // Strictly between the start at -250 and the landing place at 184, which proves that the swipe
  // below interrupts a flight.
  ASSERT_GT(node("red_cloud")->x, -250);
  ASSERT_LT(node("red_cloud")->x, 184);

  swipe(-200);
  ASSERT_EQ(pondrix_shown(), std::string(kFivePondrixes) + "pdx2.png");
  // Looked up after the swipe, so these are the clouds of pondrix 2. The same nodes are followed
  // to their landing below.
  auto red = node("red_cloud");
  auto blue = node("blue_cloud");
  ASSERT_TRUE(red && blue);
  EXPECT_FLOAT_EQ(red->x, -250);
  EXPECT_FLOAT_EQ(blue->x, 1018);
  EXPECT_FLOAT_EQ(red->alpha, 0);
  EXPECT_FLOAT_EQ(blue->alpha, 0);

  // The first page's clouds would have arrived by now; the new ones have not.
  app().advance(500);
  // A full second has passed since pondrix 1 opened but half a second since pondrix 2 did. A
  // flight clock carried over from the first page would let this tap move on.
  tap(kRedCloud);
  EXPECT_EQ(pondrix_shown(), std::string(kFivePondrixes) + "pdx2.png");

  app().advance(500);
  EXPECT_FLOAT_EQ(red->x, 184);
  EXPECT_FLOAT_EQ(blue->x, 559);
  EXPECT_FLOAT_EQ(red->y, 944);
  EXPECT_FLOAT_EQ(red->alpha, 1);
  tap(kRedCloud);
  EXPECT_EQ(pondrix_shown(), std::string(kFivePondrixes) + "pdx3.png");
}

TEST_F(Pager, ThumbnailRisesOnlyWhenBothItsSmallAndLargePicturesExist) {
  struct Case {
    const char* what;
    // The numbers of the pondrixes that get a picture file of that size: the small one ends in
    // ks.png, the large one in kb.jpg.
    std::set<int> small, large;
    bool shown;
  };
  const Case cases[] = {
      {"both", {1}, {1}, true}, {"small only", {1}, {}, false}, {"large only", {}, {1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    install_downloaded(c.small, c.large);
    // Position 2 is pondrix 1 of a downloaded question, the one the sets in the cases speak of.
    open_downloaded(2);
    EXPECT_EQ(pondrix_shown(), "animals_pdx3/3dx1.png");
    auto thumbnail = node("thumbnail");
    ASSERT_EQ(thumbnail != nullptr, c.shown);
    if (!thumbnail) continue;
    EXPECT_EQ(thumbnail->image_label(), "animals_pdx3/3dx1ks.png");
    EXPECT_FLOAT_EQ(thumbnail->x, 384);
    // The thumbnail starts at 1189, half transparent, and climbs 320 to 869 within the second,
    // becoming opaque on the way.
    EXPECT_FLOAT_EQ(thumbnail->y, 1189);
    EXPECT_FLOAT_EQ(thumbnail->alpha, 0.5f);
    EXPECT_FLOAT_EQ(thumbnail->world_bounds().w, 150);
    app().advance(1000);
    EXPECT_FLOAT_EQ(thumbnail->y, 869);
    EXPECT_FLOAT_EQ(thumbnail->alpha, 1);

    tap("forward_button");  // pondrix 2 has no thumbnail of its own
    EXPECT_EQ(node("thumbnail"), nullptr);
  }
}

TEST_F(Pager, LargeViewHoldsTheReadingFlowUntilATapClosesIt) {
  const std::string second = "animals_pdx3/3dx2.png";
  for (const char* closer : {"veil", "large_image", "close_button"}) {
    SCOPED_TRACE(closer);
    start();
    install_downloaded({2}, {2});
    open_downloaded(3);
    // Lets the thumbnail finish its rise before it is tapped.
    app().advance(1000);
    ASSERT_TRUE(app().tap_name("thumbnail"));

    // While the large view is open the phase is the number 0, and the swipes below must not turn
    // the page; closing the view opens the phase again.
    EXPECT_TRUE(app().state().phase.is_number(0));
    EXPECT_FLOAT_EQ(node("page")->alpha, 0.1f);
    EXPECT_FLOAT_EQ(node("veil")->alpha, 0.5f);
    auto large = node("large_image");
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->image_label(), "animals_pdx3/3dx2kb.jpg");
    const px::Box box = large->world_bounds();
    EXPECT_EQ(std::vector<float>({box.x, box.y, box.w, box.h}),
              std::vector<float>({124, 95, 520, 834}));
    EXPECT_FLOAT_EQ(node("close_button")->x, 663);
    EXPECT_FLOAT_EQ(node("close_button")->y, 102);

    swipe(-200);
    swipe(200);
    EXPECT_EQ(pondrix_shown(), second);
    EXPECT_NE(node("veil"), nullptr);  // a swipe is no tap: the view stays open

    ASSERT_TRUE(app().tap_name(closer));
    EXPECT_EQ(node("veil"), nullptr);
    EXPECT_EQ(node("large_image"), nullptr);
    EXPECT_TRUE(app().state().phase_open());
    EXPECT_FLOAT_EQ(node("page")->alpha, 1);
    // Proves that closing gives the swipes back: the same swipe that did nothing under the view
    // now leads to pondrix 3.
    swipe(-200);
    EXPECT_EQ(pondrix_shown(), "animals_pdx3/3dx3.png");
  }
}

// The buttons lie under the veil: a tap on one closes the view and does nothing else.
TEST_F(Pager, ButtonsUnderTheLargeViewDoNothing) {
  start();
  install_downloaded({2}, {2});
  open_downloaded(3);
  // All three buttons run in one app without a restart. That works because a tap closes the view
  // and leaves the page as it was, ready for the next pass.
  for (px::Vec2 button : {kBack, kForward, kLike}) {
    SCOPED_TRACE(button.x);
    app().advance(1000);
    ASSERT_TRUE(app().tap_name("thumbnail"));
    // Drops earlier requests, so that the empty list below speaks for this tap; it matters most
    // for the like button, which would send some.
    app().take_requests();
    tap(button);
    EXPECT_EQ(app().scene(), "quespage");
    EXPECT_EQ(pondrix_shown(), "animals_pdx3/3dx2.png");
    EXPECT_TRUE(app().take_requests().empty());
    EXPECT_EQ(node("veil"), nullptr);
  }
}

class PagerLikes : public Pager {
 protected:
  // The app against the fault server (or a closed port where a part must fail).
  void start_against(bool probe_answers, bool service_answers) {
    // Nothing listens on this port, so a request sent there fails instead of getting an answer.
    const std::string closed = "http://127.0.0.1:" + std::to_string(px::test::closed_port());
    Settings settings = Settings::from_build();
    settings.service_url = service_answers ? server.url("/") : closed + "/";
    settings.probe_url = probe_answers ? server.url("/probe") : closed + "/probe";
    start(settings);
    open_builtin(kFivePondrixes, 1);
    // Read after the start, because it is the base the later counts are compared with, and a test
    // that starts the app again needs a new one.
    likes_before = stored_likes();
  }

  int64_t stored_likes() {
    // Loads the database from the app's files, so the count checked is the stored one. The value
    // comes as text and must be a number, or stoll throws.
    return std::stoll(db_load(app().platform().files(), app().state()).read_db_blk_likes(1));
  }

  std::vector<std::string> like_targets() {
    std::vector<std::string> targets;
    // What the server received, with the probes left out. The target keeps its query, so the block
    // name is checked too.
    for (const auto& request : server.requests())
      if (request.path() == "/update_likes.php") targets.push_back(request.target);
    return targets;
  }

  // Checks the alert on show and presses its one button. That closes it, so a second call checks
  // the next alert waiting.
  void expect_alert(const char* message) {
    const px::Alert* alert = app().alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Pondrix");
    EXPECT_EQ(alert->message, message);
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
    app().press(1);
  }

  std::optional<std::string> like_look() { return node("like_button")->image_label(); }

  px::test::FaultServer server;
  int64_t likes_before = 0;
};

TEST_F(PagerLikes, TwoLikesUnderWayAtOnceSendTwoRequestsThankTwiceAndCountTwo) {
  // The probe answers late, so the second tap comes while the first like is under way.
  server.on("/probe", px::test::FaultReply(200, "ok").delayed(milliseconds(100)));
  // The body means nothing to the app: any text, or none as in a later test, still counts as a
  // like.
  server.on("/update_likes.php", px::test::FaultReply(200, "whatever"));
  start_against(true, true);

  tap("like_button");
  tap("like_button");
  // Runs the app until both likes are done; before that there is neither a thank-you nor a new
  // count to check.
  ASSERT_TRUE(app().settle());
  EXPECT_EQ(like_targets(), std::vector<std::string>(2, "/update_likes.php?block_nm=2013free"));
  EXPECT_EQ(like_look(), "images/like4_over.png");
  expect_alert(" Thanks for the like");
  expect_alert(" Thanks for the like");
  EXPECT_EQ(app().alert(), nullptr);
  EXPECT_EQ(stored_likes(), likes_before + 2);

  // The pressed look belongs to the page where the like was given: the next pondrix shows the
  // button in its plain look again.
  tap("forward_button");
  EXPECT_EQ(like_look(), "images/like42.png");
}

TEST_F(PagerLikes, FailedProbeOrRequestSaysThereIsNoConnectionAndCountsNothing) {
  struct Case {
    const char* what;
    bool probe_answers, service_answers;
    bool requested;  // the like request was sent
  };
  // The probe goes first and decides whether the like is sent at all. When it fails no like
  // request leaves the app; when it answers, the request goes out and fails at the closed port.
  const Case cases[] = {{"probe fails", false, true, false},
                        {"like request fails", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.on("/probe", px::test::FaultReply(200, "ok"));
    start_against(c.probe_answers, c.service_answers);
    app().take_requests();
    tap("like_button");
    ASSERT_TRUE(app().settle());
    bool requested = false;
    // The app's own list of requests is searched here, since a request to the closed port never
    // reaches the server's list.
    for (const auto& request : app().take_requests())
      requested =
          requested || request.url.find("update_likes.php?block_nm=2013free") != std::string::npos;
    EXPECT_EQ(requested, c.requested);
    // The look changes once the request is sent, not when it succeeds: a like that failed after a
    // good probe still shows the pressed button, yet is not counted.
    EXPECT_EQ(like_look(), c.requested ? "images/like4_over.png" : "images/like42.png");
    expect_alert("No internet connection found");
    EXPECT_EQ(stored_likes(), likes_before);
  }
}

TEST_F(PagerLikes, LikeAnsweredAfterThePagerWasLeftStillCounts) {
  // Both answers are held back, so the pager is left while the like is still waiting. The
  // thank-you then appears on the main page and the count still rises by one.
  server.on("/probe", px::test::FaultReply(200, "ok").delayed(milliseconds(100)));
  server.on("/update_likes.php", px::test::FaultReply(200, "").delayed(milliseconds(100)));
  start_against(true, true);

  tap("like_button");
  tap("home_img");
  EXPECT_EQ(app().scene(), "main_index");
  EXPECT_EQ(entered_from(), "left");
  ASSERT_TRUE(app().settle());
  EXPECT_EQ(like_targets().size(), 1u);
  expect_alert(" Thanks for the like");
  EXPECT_EQ(stored_likes(), likes_before + 1);
}

}  // namespace
}  // namespace pondrix::test
