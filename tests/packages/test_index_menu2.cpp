// The packages screen: its daily refresh against a scripted content service, the rows
// it builds from table `block`, and where its taps lead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/headless_app.h"
#include "app/launch.h"
#include "packages/catalogue_refresh.h"
#include "tests/packages/packages_fixture.h"
#include "tests/support/catalogue_service.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"

namespace pondrix::test {
namespace {

using px::test::FaultReply;
using px::test::FaultServer;
using px::test::ReceivedRequest;

// Runs the packages screen without a display against a scripted server and compares what the
// server was asked, what table block holds and what the screen shows. A typical test scripts the
// replies, calls visit() and then reads service_requests(), listed_packages() and the labels.
// Reading a request log also empties it, so tests read it once beforehand to drop earlier traffic.
// A run refreshes once a day, so a test that needs several refreshes moves the day with set_day().
// Ids 1 and 2 belong to the two seeded rows, which is why new records start at 3 and a first
// catalogue request asks after 2.
const std::vector<std::string> kSeedRows = {"2013free", "pdx_comp"};
const std::vector<std::string> kRefreshRequests = {"/probe", "/get_count_like_downloads.php",
                                                   "/get_block.php?id=2"};

// A refresh whose first catalogue reply added rows asks once more, after the new last id.
std::vector<std::string> refresh_requests_then(const std::string& last_id) {
  // Works on a copy, so that the shared list stays as it is for the other tests.
  std::vector<std::string> requests = kRefreshRequests;
  requests.push_back("/get_block.php?id=" + last_id);
  return requests;
}

// Binary mode keeps picture bytes unchanged on platforms that translate line ends. A file that
// cannot be opened reads as an empty string, so the comparison with the expected bytes fails
// instead of the test crashing.
std::string file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// "x,y wxh" in whole content units, for readable comparisons.
std::string bounds(const std::shared_ptr<px::Node>& node) {
  // A missing node gives a text no box can produce, so the comparison fails readably instead of
  // dereferencing null.
  if (!node) return "<no node>";
  const px::Box b = node->world_bounds();
  // Rounds to the nearest whole unit, so small floating point errors in the layout do not show up
  // in the text.
  auto whole = [](float v) { return std::to_string(std::lround(v)); };
  return whole(b.x) + "," + whole(b.y) + " " + whole(b.w) + "x" + whole(b.h);
}

// Searches the client's own request records, which also hold requests that never reached a server.
// The offline test depends on that. A part of the URL is enough, so callers need not know host or
// port.
bool requested(const std::vector<px::RequestRecord>& requests, const std::string& part) {
  for (const auto& request : requests)
    if (request.url.find(part) != std::string::npos) return true;
  return false;
}

// Keeps the query and the order of arrival, so callers can check which id each page was asked
// after.
std::vector<std::string> catalogue_requests(const std::vector<std::string>& requests) {
  std::vector<std::string> out;
  for (const std::string& target : requests)
    if (target.starts_with("/get_block.php")) out.push_back(target);
  return out;
}

// The built-in package's own picture: a package picture of the size they really have.
std::string builtin_size_picture() {
  // Whitespace after the base64 text, such as a final newline, is cut off so that it does not
  // become part of each record's picture. The cast is needed because isspace is undefined for
  // negative char values.
  std::string text = file_bytes(build_resources_dir() / "seed" / "2013free.b64");
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

class IndexMenu2Test : public PackagesTest {
 protected:
  using PackagesTest::PackagesTest;

  // Runs frames until the service has received a request for `path`.
  bool run_until_requested(const std::string& path) {
    // Inside this method the lambda hides the free function of the same name. It compares the path
    // without the query, so a request for /get_block.php?id=2 counts as one for /get_block.php.
    const auto requested = [&] {
      for (const auto& request : server.requests())
        if (request.path() == path) return true;
      return false;
    };
    // Returns false if the request has not come within ten seconds, so a refresh that never starts
    // fails the test instead of hanging it.
    return px::test::pump_until(
        requested, [this] { h.advance(33); }, std::chrono::seconds(10));
  }

  bool indicator() { return h.platform().native().activity_indicator(); }

  // Listing is the resting state: title and toggle shown, no backdrop, no indicator.
  void expect_listing() {
    // The backdrop must be gone from the tree, not merely hidden, whereas title and toggle have to
    // be visible.
    EXPECT_TRUE(shown("title"));
    EXPECT_TRUE(shown("sound_toggle"));
    EXPECT_FALSE(h.find_name("sync_backdrop"));
    EXPECT_FALSE(indicator());
  }
};

TEST_F(IndexMenu2Test, FirstVisitRefreshesCountsThenCatalogueAndListsTheRows) {
  // One count comes as text and the other as a number, and both forms have to be read. The entry
  // for nobody matches no stored row and must not create one, which is checked further down.
  reply_counters(R"([{"id_name":"2013free","like":"130","download":515,"count":"2"},
                     {"id_name":"nobody","like":"9","download":"9","count":"2"}])");
  reply_catalogue_records({package_record("3", "sea", png_base64(569, 627), "5", "7"),
                           package_record("4", "sky", png_base64(100, 100), "11", "13")});
  visit();

  EXPECT_EQ(service_requests(), refresh_requests_then("4"))
      << "the same records again add nothing: the refresh ends";
  EXPECT_EQ(listed_packages(), (Names{"2013free", "pdx_comp", "sea", "sky"}));
  EXPECT_EQ(text_of("likes1"), "130 Likes ");
  EXPECT_EQ(text_of("downloads1"), "515 Downloads ");
  EXPECT_EQ(text_of("likes3"), "5 Likes ");
  EXPECT_EQ(text_of("downloads3"), "7 Downloads ");
  EXPECT_EQ(text_of("likes4"), "11 Likes ");
  EXPECT_EQ(text_of("downloads4"), "13 Downloads ");
  // The contest row takes place 2 in the list, so its number is skipped and the labels go on with
  // 3.
  EXPECT_FALSE(h.find_name("likes2")) << "the contest row shows no counts";
  EXPECT_FALSE(h.find_name("downloads2"));
  // The base64 text of the record must arrive on disk as exactly the bytes it was made from.
  EXPECT_EQ(file_bytes(h.documents() / "block3.png"), png_bytes(569, 627));

  const auto sea = block_row("sea");
  ASSERT_TRUE(sea);
  // New rows start listed and not downloaded, which is what makes a later tap on them fetch the
  // archive.
  EXPECT_EQ(sea->id, 3);
  EXPECT_EQ(sea->hasdownload, 0);
  EXPECT_EQ(sea->active, 1);
  EXPECT_FALSE(block_row("nobody"));
  // The day of the refresh is kept as two digits, with a leading zero.
  EXPECT_EQ(h.state().store_date, "05");
  EXPECT_EQ(h.state().block_count, 4);
  expect_listing();
}

TEST_F(IndexMenu2Test, SameDayVisitMakesNoRequestAndANewDayRefreshesAgain) {
  visit();
  // Drops the requests of the first visit, so that the check for none covers the second visit
  // alone.
  h.take_requests();
  // Scripted after the first refresh on purpose: if the second visit did refresh, sea would be
  // listed, so the unchanged list is a second proof that it did not.
  reply_catalogue_records({package_record("3", "sea", png_base64(8, 8))});

  visit();
  EXPECT_TRUE((h.take_requests()).empty());
  EXPECT_EQ(listed_packages(), kSeedRows);
  expect_listing();

  set_day(6);
  // Called for its effect: what the server has received so far is dropped before the visit that is
  // checked.
  service_requests();
  visit();
  EXPECT_EQ(service_requests(), refresh_requests_then("3"));
  EXPECT_EQ(listed_packages(), (Names{"2013free", "pdx_comp", "sea"}));

  set_day(7);
  visit();
  // The same reply holds nothing new after id 3, so the first catalogue request of this day is
  // also its last.
  EXPECT_EQ(service_requests().back(), "/get_block.php?id=3") << "asks after the last listed id";
}

TEST_F(IndexMenu2Test, OfflineVisitListsStoredRowsWithoutAlertAndDoesNotRetryThatDay) {
  go_offline();
  visit();
  EXPECT_EQ(h.alert(), nullptr);
  EXPECT_EQ(listed_packages(), kSeedRows);
  expect_listing();
  // Read from the client's side, because an unreachable server has no record of what was tried.
  // The failed probe skips the counters but not the catalogue.
  const auto requests = h.take_requests();
  ASSERT_EQ(requests.size(), 2u) << "the probe, then the catalogue all the same";
  EXPECT_TRUE(requested(requests, "get_block.php?id=2"));
  EXPECT_FALSE(requested(requests, "get_count_like_downloads.php"));

  // The failed refresh has used up the day, so this visit must not even probe.
  visit();
  EXPECT_TRUE((h.take_requests()).empty());
  EXPECT_EQ(listed_packages(), kSeedRows);
}

TEST_F(IndexMenu2Test, FirstVisitOfEveryRunRefreshesEvenOnTheSameDay) {
  // Both runs share these folders, so the second run finds the database and the stored day of the
  // first. It must refresh all the same, which shows that a stored day alone does not hold back
  // the first visit of a run.
  px::test::TempDir folders;
  std::filesystem::create_directories(folders / "documents");
  std::filesystem::create_directories(folders / "temp");
  auto run_once = [&] {
    LaunchConfig config;
    config.roots = {build_resources_dir(), folders / "documents", folders / "temp"};
    // Takes over the fixture's settings, so that the separate app talks to the same scripted
    // server.
    config.settings = h.app().settings;
    config.day = 5;
    // The app lives until the lambda returns, so the first one is gone before the second opens the
    // same folders.
    HeadlessApp app(config);
    app.launch();
    app.platform().scenes().go_to("index_menu2");
    EXPECT_TRUE(app.backend().settle(app.platform(), 10000));
    return app.take_requests();
  };
  for (int run = 1; run <= 2; ++run) {
    service_requests();
    run_once();
    EXPECT_EQ(service_requests(), kRefreshRequests) << "run " << run;
  }
}

// A record without an id ends the reading of the reply, whether the id is empty or
// missing; the records before it are taken, an id already stored is refused.
class CatalogueEndTest : public IndexMenu2Test,
                         public ::testing::WithParamInterface<nlohmann::json> {};

TEST_P(CatalogueEndTest, RecordsAreTakenUntilOneWithoutAnId) {
  // Record 1 clashes with a stored id, record 3 is new, the parameter has no usable id, and record
  // 5 is valid but comes after the end. It would be listed if reading went on.
  reply_catalogue_records({package_record("1", "impostor", png_base64(9, 9)),
                           package_record("3", "sea", png_base64(8, 8)), GetParam(),
                           package_record("5", "late", png_base64(7, 7))});
  visit();

  EXPECT_EQ(listed_packages(), (Names{"2013free", "pdx_comp", "sea"}));
  EXPECT_EQ(block_rows().front().name, "2013free") << "the stored row 1 is unchanged";
  EXPECT_FALSE(block_row("impostor"));
  EXPECT_FALSE(block_row("late"));
  EXPECT_FALSE(block_row("noid"));
}

// The second value is built by hand because the key id has to be absent, not just empty.
INSTANTIATE_TEST_SUITE_P(IdEmptyOrMissing, CatalogueEndTest,
                         ::testing::Values(package_record("", "noid", png_base64(6, 6)),
                                           nlohmann::json{{"name", "noid"},
                                                          {"img", png_base64(6, 6)},
                                                          {"active", "1"}}));

TEST_F(IndexMenu2Test, PackagesWithoutAPictureGetNoRowAndTheNextKeepTheirOwn) {
  // Two records fail in different ways, one with no picture at all and one whose text does not
  // decode. The valid ones after them show that neither ends the reading.
  reply_catalogue_records({package_record("3", "blank", ""),
                           package_record("4", "garbled", "@@ not base64 @@"),
                           package_record("5", "sea", png_base64(30, 40), "21", "22"),
                           package_record("6", "sky", png_base64(50, 60), "31", "32")});
  visit();

  EXPECT_EQ(listed_packages(), (Names{"2013free", "pdx_comp", "sea", "sky"}));
  // sea was sent with id 5, but its picture file and labels carry 3, its place in the list.
  // Numbering by the sent id, or counting the refused records, would give rows the wrong picture
  // or counts.
  EXPECT_EQ(file_bytes(h.documents() / "block3.png"), png_bytes(30, 40));
  EXPECT_EQ(file_bytes(h.documents() / "block4.png"), png_bytes(50, 60));
  EXPECT_EQ(text_of("likes3"), "21 Likes ");
  EXPECT_EQ(text_of("downloads3"), "22 Downloads ");
  EXPECT_EQ(text_of("likes4"), "31 Likes ");
  EXPECT_EQ(text_of("downloads4"), "32 Downloads ");
  EXPECT_EQ(h.state().block_name, (Names{"2013free", "pdx_comp", "sea", "sky"}));
}

TEST_F(IndexMenu2Test, UnreadableCountersChangeNoCountsAndTheCatalogueFollows) {
  const auto stored = block_row("2013free");
  // Stops here if the row is missing, since its counts are the reference for each round below.
  ASSERT_TRUE(stored);
  // Plain text, JSON that stops in the middle, an error status, and a body cut off during
  // transfer: four ways for the counters to be unreadable.
  const std::vector<FaultReply> replies = {FaultReply(200, "no data"), FaultReply(200, "[{\"id_"),
                                           FaultReply(500, "oops"),
                                           FaultReply(200, std::string(400, 'x')).cut_off()};
  int day = 5;
  for (const FaultReply& reply : replies) {
    // The first twelve characters identify the case in a failure message without printing the long
    // body.
    SCOPED_TRACE(reply.body.substr(0, 12));
    server.on("/get_count_like_downloads.php", reply);
    // Each round needs a day of its own, here 5 to 8, or the visit would make no request and the
    // checks would prove nothing.
    set_day(day++);
    service_requests();
    visit();
    EXPECT_EQ(service_requests().back(), "/get_block.php?id=2");
    EXPECT_EQ(block_row("2013free")->likes, stored->likes);
    EXPECT_EQ(block_row("2013free")->downloads, stored->downloads);
    EXPECT_EQ(listed_packages(), kSeedRows);
    expect_listing();
  }
}

TEST_F(IndexMenu2Test, NoListedPackageLeavesAnEmptyListUnderTheTitle) {
  execute("UPDATE block SET active = 0");
  visit();
  // The id in the request comes from the listed rows. With none listed it stays empty, although
  // the rows are still in the table.
  EXPECT_EQ(service_requests().back(), "/get_block.php?id=");
  EXPECT_TRUE((listed_packages()).empty());
  expect_listing();
}

TEST_F(IndexMenu2Test, RowsAreLaidOutDownTheList) {
  reply_catalogue_records(
      {package_record("3", "sea", png_base64(8, 8)), package_record("4", "sky", png_base64(8, 8))});
  visit();

  EXPECT_EQ(bounds(h.find_name("list")), "0,150 768x1024");
  // Rows are 670 apart and the list starts at 150, so the third begins at 150 + 2 * 670 = 1490.
  EXPECT_EQ(bounds(h.find_name("block1")), "100,150 569x627");
  EXPECT_EQ(bounds(h.find_name("block3")), "100,1490 569x627");
  // The first package node starts at the top of its row. The next two start 88 below theirs: 150 +
  // 670 + 88 = 908 and 150 + 1340 + 88 = 1578.
  EXPECT_EQ(bounds(h.find_name("package:2013free")), "89,150 590x535");
  EXPECT_EQ(bounds(h.find_name("package:pdx_comp")), "89,908 590x535");
  EXPECT_EQ(bounds(h.find_name("package:sea")), "89,1578 590x535");
  // Both labels lie 575 below the top of their row, 1490 + 575 = 2065. The downloads label has the
  // same size and sits 300 further left, which puts its left edge off the screen.
  EXPECT_EQ(bounds(h.find_name("likes3")), "186,2065 750x50");
  EXPECT_EQ(bounds(h.find_name("downloads3")), "-114,2065 750x50");
  auto list = std::dynamic_pointer_cast<px::ScrollView>(h.find_name("list"));
  ASSERT_TRUE(list);
  // Three row steps, the height of the last picture and the free space make 2010 + 627 + 300 =
  // 2937. Less the visible 1024, that leaves 1913 to scroll.
  EXPECT_EQ(list->max_scroll(), 3 * 670 + 627 + 300 - 1024) << "300 free below the last row";
}

// One tap and what it must lead to: the scene it ends on, the state values left behind, and
// whether the package's archive is fetched.
struct TapCase {
  std::string package;
  std::string scene;
  int go_from;
  Value down;
  bool downloads;
};

TEST_F(IndexMenu2Test, APackageTapOpensTheChapterIndexOrTheDownloadByItsMark) {
  reply_catalogue_records(
      {package_record("3", "sea", png_base64(8, 8)), package_record("4", "sky", png_base64(8, 8))});
  visit();
  execute("UPDATE block SET hasdownload = 1 WHERE name = 'sky'");
  // The built-in package has its mark cleared and must still open without a download, so its way
  // in does not depend on the mark.
  execute("UPDATE block SET hasdownload = 0 WHERE name = '2013free'");
  const TapCase cases[] = {
      {"2013free", "main_index", 1, 0, false},
      {"sky", "main_index", 4, 1, false},
      // The fault server has no archive: the download ends back on the packages screen.
      {"sea", "index_menu2", 2, 0, true},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.package);
    h.state().go_from = 1;
    // No case expects 9, so a tap that failed to set down would be noticed for sky and sea.
    h.state().down = 9;
    visit();
    // Drops what the visit itself asked for, so that the list below holds only requests caused by
    // the tap.
    service_requests();
    ASSERT_TRUE(tap_package(c.package));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.scene(), c.scene);
    EXPECT_EQ(h.state().blk_nm, c.package);
    EXPECT_EQ(h.state().block_name_send, c.package);
    EXPECT_EQ(h.state().go_from, c.go_from);
    // The down value given for 2013free in the table is not compared, so changing it there has no
    // effect.
    if (c.package != "2013free") {
      EXPECT_EQ(h.state().down, c.down);
    }
    const auto requests = service_requests();
    EXPECT_EQ(requests, c.downloads ? std::vector<std::string>{"/sea/sea_index.zip"}
                                    : std::vector<std::string>{});
    EXPECT_FALSE(indicator());
  }
}

TEST_F(IndexMenu2Test, ContestRowBackAndInformationButtonsLeadToTheirScreens) {
  visit();
  ASSERT_TRUE(tap_package("pdx_comp"));
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.scene(), "pdx_contest_form");

  const std::pair<std::string, std::string> buttons[] = {{"back_img23", "flair"},
                                                         {"info_white", "info_page"}};
  for (const auto& [button, scene] : buttons) {
    // Each tap leaves the screen, so the loop comes back before it tries the next button.
    visit();
    ASSERT_TRUE(h.tap_name(button)) << button;
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.scene(), scene) << button;
  }
}

TEST_F(IndexMenu2Test, SoundToggleAnswersTapsOnlyWhenBuiltWithRemSou0) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}};  // rem_sou, then sou after a tap
  for (const auto& [rem_sou, sou_after] : cases) {
    // Starts from 1 in both rounds: with rem_sou 0 the tap turns it to 0, with rem_sou 1 it stays
    // 1.
    h.state().sou = 1;
    h.state().rem_sou = rem_sou;
    visit();
    ASSERT_TRUE(h.tap_name("sound_img"));
    EXPECT_EQ(h.state().sou, sou_after) << "rem_sou " << rem_sou;
  }
}

TEST_F(IndexMenu2Test, ARefreshThatEndsAfterTheReaderLeftStillUpdatesTheTable) {
  // The delay keeps the refresh open long enough to look at the screen and leave it before the
  // reply arrives.
  server.on("/get_block.php",
            FaultReply(200, nlohmann::json({package_record("3", "sea", png_base64(8, 8))}).dump())
                .delayed(std::chrono::milliseconds(600)));
  // Uses go() and not visit(), because the test has to act while the refresh is still running.
  h.go("index_menu2");
  ASSERT_TRUE(run_until_requested("/get_block.php"));
  EXPECT_TRUE(shown("sync_backdrop"));
  EXPECT_FALSE(shown("sound_toggle"));
  EXPECT_FALSE(shown("title"));
  EXPECT_TRUE(indicator());

  ASSERT_TRUE(h.tap_name("back_img23")) << "the back button works during the refresh";
  // Settling also waits for the delayed catalogue reply, which is why the stored row can be
  // checked right after it.
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.scene(), "flair");
  EXPECT_FALSE(indicator());
  const auto sea = block_row("sea");
  ASSERT_TRUE(sea) << "the late reply was stored";
  EXPECT_EQ(sea->hasdownload, 0);

  service_requests();
  visit();
  // The refresh that ended without the screen counts for the day: the row is listed and nothing is
  // asked again.
  EXPECT_TRUE((service_requests()).empty());
  EXPECT_EQ(listed_packages(), (Names{"2013free", "pdx_comp", "sea"}));
}

// 500 packages with pictures of the built-in size are some 85 MB: far more than one
// reply may carry, so the service sends them in pages and the screen asks for each.
TEST_F(IndexMenu2Test, ALongCatalogueSentInPagesIsListedCompletely) {
  constexpr int64_t kPackages = 500;
  // With 24 records a page, twenty pages carry 480 packages and the next the remaining 20. One
  // more request finds nothing new, which makes 22.
  server.on("/get_block.php", px::test::catalogue_service(kPackages, 24, builtin_size_picture()));
  h.go("index_menu2");
  ASSERT_TRUE(h.settle(300000));

  const Names listed = listed_packages();
  // An assertion that stops the test, because the next lines index into the list.
  ASSERT_EQ(listed.size(), 2u + kPackages);
  EXPECT_EQ(listed[2], "pkg3");
  EXPECT_EQ(listed.back(), "pkg502");
  EXPECT_EQ(h.state().block_count, 2 + kPackages);
  const auto requests = catalogue_requests(service_requests());
  ASSERT_EQ(requests.size(), 22u) << "21 full pages, then one that adds nothing";
  // The first page holds ids 3 to 26, so the second is asked for after 26.
  EXPECT_EQ(requests[1], "/get_block.php?id=26");
  EXPECT_EQ(requests.back(), "/get_block.php?id=502");
  expect_listing();
}

// A service that sends every record in one reply, as the protocol lets it: 300 packages
// of 150 kB pictures make a reply of some 60 MB, read as it arrives and stored a piece
// at a time, however large it is. The second request, after the last new id, has none.
TEST_F(IndexMenu2Test, AOneReplyCatalogueOfSixtyMegabytesIsListedWhole) {
  constexpr int64_t kPackages = 300;
  // Base64 turns 150000 bytes into 200000 characters, and 300 of those make the 60 MB.
  server.on("/get_block.php", px::test::catalogue_service(kPackages, px::test::kEveryRecord,
                                                          px::test::picture_base64(150000)));
  h.go("index_menu2");
  ASSERT_TRUE(h.settle(300000));

  const Names listed = listed_packages();
  ASSERT_EQ(listed.size(), 2u + kPackages);
  EXPECT_EQ(listed[2], "pkg3");
  EXPECT_EQ(listed.back(), "pkg302");
  EXPECT_EQ(h.state().block_count, 2 + kPackages);
  EXPECT_EQ(text_of("likes4"), "4 Likes ") << "counts sent as numbers";
  EXPECT_EQ(text_of("downloads3"), "3 Downloads ") << "counts sent as text";
  EXPECT_EQ(catalogue_requests(service_requests()),
            (Names{"/get_block.php?id=2", "/get_block.php?id=302"}));
  expect_listing();
}

// The records are stored as they arrive: a reply that breaks off, in the network or by
// turning into something else, keeps those that came whole before it, and the next
// refresh asks after them. After a network failure no further page is asked for.
TEST_F(IndexMenu2Test, AReplyThatBreaksOffKeepsTheRecordsThatCameWholeBeforeIt) {
  // The records are kept as text, so that the replies can be put together by hand and broken at a
  // chosen byte.
  const std::string sea = package_record("3", "sea", png_base64(8, 8)).dump();
  const std::string sky = package_record("4", "sky", png_base64(8, 8)).dump();
  const std::string moon = package_record("5", "moon", png_base64(8, 8)).dump();
  struct Case {
    const char* what;
    FaultReply reply;
    Names catalogue_requests;
  };
  // Cut off in the network half way, ten bytes into the third record.
  const std::string two = "[" + sea + "," + sky + ",";
  std::string three = two + moon + "]";
  // Pads the reply with spaces to twice the length wanted before the cut. If two has 400 bytes and
  // moon 200, three has 601 and grows by 219 to 820, and half of that is 410, ten bytes into moon.
  // The first two records together must stay longer than the third, or the unsigned subtraction
  // would wrap around.
  three.append(2 * (two.size() + 10) - three.size(), ' ');
  const Case cases[] = {
      {"cut off in the network", FaultReply(200, three).cut_off(), {"/get_block.php?id=2"}},
      {"garbage after two records",
       FaultReply(200, "[" + sea + "," + sky + ",<html>"),
       {"/get_block.php?id=2", "/get_block.php?id=4"}},
  };
  int day = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes what the previous case stored, so that ids 3 and 4 are new again. The seeded rows
    // stay.
    execute("DELETE FROM block WHERE id > 2");
    server.on("/get_block.php", c.reply);
    // Scripted apart from the first page, so that the request after id 4 brings no records and
    // ends the refresh.
    server.on("/get_block.php?id=4", FaultReply(200, "no data"));
    set_day(day++);
    service_requests();
    visit();
    EXPECT_EQ(listed_packages(), (Names{"2013free", "pdx_comp", "sea", "sky"}));
    EXPECT_EQ(catalogue_requests(service_requests()), c.catalogue_requests);
    expect_listing();
  }
}

// A record that would stand in the way of every later one is refused; the others of the
// reply are taken, and the next refresh asks after the last of those.
class RefusedRecordTest : public IndexMenu2Test,
                          public ::testing::WithParamInterface<nlohmann::json> {};

TEST_P(RefusedRecordTest, IsNotStoredAndTheNextRequestsAskAfterTheLastTakenId) {
  // The record in question comes first, so the valid one after it shows that reading goes on. Had
  // an id above 4 been stored, the next request would ask after that id instead.
  reply_catalogue_records({GetParam(), package_record("4", "sea", png_base64(8, 8))});
  visit();

  EXPECT_EQ(listed_packages(), (Names{"2013free", "pdx_comp", "sea"}));
  // Counts all the stored rows, so a record that was kept but not listed would be noticed too.
  EXPECT_EQ(block_rows().size(), 3u);
  // Guards against a record that reuses the name 2013free and moves the stored row to its own id.
  EXPECT_EQ(block_row("2013free")->id, 1);
  EXPECT_EQ(catalogue_requests(service_requests()).back(), "/get_block.php?id=4");
  set_day(6);
  visit();
  EXPECT_EQ(catalogue_requests(service_requests()).back(), "/get_block.php?id=4");
}

// The ids are the largest signed 64-bit number, one more than the largest signed 32-bit number, a
// number too long for 64 bits, and a negative one. The last two records have acceptable ids but
// carry names that are already stored.
INSTANTIATE_TEST_SUITE_P(
    HostileIdsAndNames, RefusedRecordTest,
    ::testing::Values(package_record("9223372036854775807", "far", png_base64(6, 6)),
                      package_record("2147483648", "far", png_base64(6, 6)),
                      package_record("99999999999999999999", "far", png_base64(6, 6)),
                      package_record("-3", "far", png_base64(6, 6)),
                      package_record("3", "2013free", png_base64(6, 6)),
                      package_record("5", "pdx_comp", png_base64(6, 6))));

struct PagingCase {
  std::string what;
  // A function and not a plain reply, because the last case installs a service that answers each
  // request differently.
  std::function<void(FaultServer&)> script;
  size_t catalogue_requests;
};

TEST_F(IndexMenu2Test, CataloguePagingEndsWhateverTheServiceRepeats) {
  const PagingCase cases[] = {
      {"the same records every time",
       [](FaultServer& s) {
         // Scripted without a query, so the same record comes back whatever id is asked after. The
         // first request adds it, the second adds nothing and ends the paging.
         s.on("/get_block.php",
              FaultReply(200,
                         nlohmann::json({package_record("3", "sea", png_base64(6, 6))}).dump()));
       },
       2},
      {"the last record hidden",
       [](FaultServer& s) {
         // The hidden record is the last of the page. One listed row was added, so one more
         // request follows, and that one brings nothing new.
         s.on("/get_block.php",
              FaultReply(200, nlohmann::json(
                                  {package_record("3", "sea", png_base64(6, 6)),
                                   package_record("4", "moon", png_base64(6, 6), "0", "0", "0")})
                                  .dump()));
       },
       2},
      {"only hidden records",
       [](FaultServer& s) {
         // A page that adds no listed row ends the paging at once, so there is no second request.
         s.on("/get_block.php",
              FaultReply(200, nlohmann::json(
                                  {package_record("3", "moon", png_base64(6, 6), "0", "0", "0")})
                                  .dump()));
       },
       1},
      {"a new record after every id, without end",
       [](FaultServer& s) {
         // One new record per page would take more than a million requests, so this case ends only
         // through the bound on pages.
         s.on("/get_block.php", px::test::catalogue_service(1 << 20, 1, png_base64(6, 6)));
       },
       static_cast<size_t>(kMaxCataloguePages)},
  };
  int day = 5;
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case reuses ids 3 and 4, so the rows of the previous one must go first.
    execute("DELETE FROM block WHERE id > 2");
    c.script(server);
    set_day(day++);
    service_requests();
    // The service without end is asked for page after page up to the bound.
    visit(120000);
    EXPECT_EQ(catalogue_requests(service_requests()).size(), c.catalogue_requests);
    expect_listing();
  }
}

// A reply that trickles in without a record ever coming whole fails at the reply
// deadline, as a lost connection does: the screen lists what it has instead of waiting
// for days.
class TrickledCatalogueTest : public IndexMenu2Test {
 protected:
  TrickledCatalogueTest() : IndexMenu2Test(short_deadline()) {}
  // Static, because it supplies the argument for the base class before the object itself exists.
  static px::HttpLimits short_deadline() {
    px::HttpLimits limits;
    // Short enough to keep the test quick and far below the 20 seconds allowed for settling, so a
    // deadline that does not work shows up as a failed settle.
    limits.reply_deadline_ms = 1500;
    return limits;
  }
};

TEST_F(TrickledCatalogueTest, ACatalogueThatNeverEndsEndsInTheStoredRows) {
  // Id and name have already arrived, but the record is never closed, so it must not be stored.
  server.on("/get_block.php", FaultReply(200, "[{\"id\":\"3\",\"name\":\"sea\"").never_ending());
  h.go("index_menu2");
  ASSERT_TRUE(h.settle(20000)) << "still waiting for the catalogue";
  EXPECT_EQ(listed_packages(), kSeedRows);
  EXPECT_FALSE(block_row("sea"));
  expect_listing();
}

}  // namespace
}  // namespace pondrix::test
