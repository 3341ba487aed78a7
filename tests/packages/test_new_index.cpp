// The download scene: installing a package's index archive and a question archive
// from a scripted content service, with real archives, good, broken and hostile.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "app/startup.h"
#include "store/index_import.h"
#include "store/install_marks.h"
#include "store/package_catalogue.h"
#include "tests/packages/new_index_fixture.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace pondrix::test {
namespace {

using px::test::dir_entry;
using px::test::FaultReply;
using px::test::file_entry;

// Drives the download scene new_index through its two stages with real ZIP archives from a
// scripted server. The index stage unpacks a package's index archive, imports its CSV into the
// question tables and opens main_index; the question stage unpacks one question's archive and
// opens page1st. Tests script the archive, call enter() with the stage, settle, and then check
// scene, install marks, rows and files. Question tests call install_index_rows() first, because a
// question's mark belongs to rows that an index import creates. A failed install ends on
// index_menu2 with no mark set, so that the next tap fetches the archive again.
TEST_F(NewIndexTest, PackageInstallImportsTheIndexAndOpensTheChapterIndex) {
  server.on("/sea/sea_index.zip", FaultReply(200, good_index_archive()));
  enter(Stage::index);
  ASSERT_TRUE(h.settle());

  EXPECT_EQ(h.scene(), "main_index");
  EXPECT_EQ(service_requests(), std::vector<std::string>{"/sea/sea_index.zip"});
  EXPECT_EQ(index_mark(), 1);
  const auto questions = question_rows("sea");
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].img, "zebra.png");
  // The comma must survive: fields of the index CSV are separated by upright bars, so a comma is
  // ordinary text.
  EXPECT_EQ(questions[0].que, "Why do zebras have stripes, and spots?");
  // An apostrophe in the caption must reach the table unchanged and must not upset the statement
  // that stores it.
  EXPECT_EQ(questions[1].que, "Why can't whales breathe under water?");
  EXPECT_EQ(questions[1].type_que, "0");
  EXPECT_EQ(questions[1].active, "1");
  for (const auto& q : questions) EXPECT_EQ(q.new_que, "1");
  const auto archives = question_archive_rows("sea");
  ASSERT_EQ(archives.size(), 2u);
  EXPECT_EQ(archives[0].pdx_question, "sea_pdx1");
  EXPECT_EQ(archives[1].pdx_question, "sea_pdx2");
  // Importing the index only announces the question archives. Each is still to be fetched, so none
  // may carry a mark yet.
  for (const auto& a : archives) EXPECT_EQ(a.hasdownload, 0);
  EXPECT_TRUE(std::filesystem::exists(h.documents() / "sea_index/sea_index1.png"));
  // The folder that macOS adds to its archives must not end up among the documents.
  EXPECT_FALSE(std::filesystem::exists(h.documents() / "__MACOSX"));
  EXPECT_TRUE((px::test::list_tree(h.temp())).empty());
  EXPECT_FALSE(indicator());
}

TEST_F(NewIndexTest, WhileTheArchiveComesTheBackdropShowsTheBackButtonAndTheProgress) {
  // The reply never completes, so the scene stays in its downloading state. That is why the test
  // advances the clock and does not settle.
  server.on("/sea/sea_index.zip", FaultReply(200, "PK").never_ending());
  enter(Stage::index);
  h.advance(1000);

  EXPECT_EQ(h.scene(), "new_index");
  EXPECT_TRUE(indicator());
  std::vector<std::string> names;
  for (const auto& node : h.platform().scenes().current()->view().children())
    names.push_back(node->name);
  // Compares the order of the children as well as their names.
  EXPECT_EQ(names, (Names{"sync_backdrop", "download_progress", "back_img23"}));
  auto backdrop = h.find_name("sync_backdrop");
  ASSERT_TRUE(backdrop);
  EXPECT_EQ(backdrop->image_label(), "tmp back/synck_bg.jpg");
  const px::Box whole = backdrop->world_bounds();
  EXPECT_EQ(whole.x, 0);
  EXPECT_EQ(whole.y, 0);
  EXPECT_EQ(whole.w, 768) << "the whole screen";
  EXPECT_EQ(whole.h, 1024);
  const px::Box back = h.find_name("back_img23")->world_bounds();
  // Checks the centre of the button and not its corner, so the position holds whatever size the
  // picture has.
  EXPECT_EQ(back.x + back.w / 2, 45);
  EXPECT_EQ(back.y + back.h / 2, 40);
}

TEST_F(NewIndexTest, QuestionArchiveOpensTheQuestionPage) {
  install_index_rows();
  // The archive number, the stage argument and the file name must all say 2, because the scene
  // builds the name it requests from the question number.
  server.on("/sea/sea_pdx2.zip", FaultReply(200, good_question_archive(2)));
  enter(Stage::question, "sea", 2);
  ASSERT_TRUE(h.settle());

  EXPECT_EQ(h.scene(), "page1st");
  EXPECT_EQ(service_requests(), std::vector<std::string>{"/sea/sea_pdx2.zip"});
  EXPECT_EQ(h.state().go_from, 4);
  EXPECT_EQ(h.state().question_index, Value(2));
  EXPECT_EQ(h.state().que_count, 8);
  EXPECT_EQ(question_mark(2), 1);
  // Only the question that was fetched is marked; its neighbour in the same package stays as it
  // was.
  EXPECT_EQ(question_mark(1), 0);
  EXPECT_TRUE(std::filesystem::exists(h.documents() / "sea_pdx2/2lp.png"));
  EXPECT_FALSE(std::filesystem::exists(h.documents() / "__MACOSX"));
  EXPECT_TRUE((px::test::list_tree(h.temp())).empty());
  EXPECT_FALSE(indicator());
}

struct FailureCase {
  const char* label;
  std::function<FaultReply(Stage)> reply;  // empty: the service cannot be reached
  // True where the connection itself fails. An error status or an unusable archive returns to the
  // packages screen without an alert.
  bool offline_alert;
};

// GoogleTest finds this function by its name and uses it to print the parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const FailureCase& failure, std::ostream* out) {
  *out << failure.label;
}

// The question stage uses question 2 throughout, in step with archive_path() and marked() below.
std::string good_archive(Stage stage) {
  return stage == Stage::index ? good_index_archive() : good_question_archive(2);
}

// Replies are built per stage because the cut off and corrupt cases start from an archive that
// would install in that stage. The damage is then the only reason for the failure.
const FailureCase kFailures[] = {
    {"unreachable", {}, true},
    {"cut off", [](Stage s) { return FaultReply(200, good_archive(s)).cut_off(); }, true},
    {"404", [](Stage) { return FaultReply(404, "not here"); }, false},
    {"500", [](Stage) { return FaultReply(500, "broken"); }, false},
    {"corrupt", [](Stage s) { return FaultReply(200, corrupt_archive(good_archive(s))); }, false},
    {"climbing", [](Stage) { return FaultReply(200, climbing_archive()); }, false},
    {"not a zip", [](Stage) { return FaultReply(200, "PK\x03\x04 nothing more"); }, false},
};

class NewIndexFailureTest : public NewIndexTest,
                            public ::testing::WithParamInterface<std::tuple<Stage, FailureCase>> {
 protected:
  // Combine puts the stage first and the failure second in the tuple.
  Stage stage() const { return std::get<0>(GetParam()); }
  const FailureCase& failure() const { return std::get<1>(GetParam()); }
  std::string archive_path() const {
    return stage() == Stage::index ? "/sea/sea_index.zip" : "/sea/sea_pdx2.zip";
  }
  // Reads the mark of whatever the stage installs, the package or its question 2.
  bool marked() { return stage() == Stage::index ? index_mark() == 1 : question_mark(2) == 1; }
};

// The same helpers for tests that run in both stages but need no failure to go with them.
class NewIndexStageTest : public NewIndexTest, public ::testing::WithParamInterface<Stage> {
 protected:
  Stage stage() const { return GetParam(); }
  std::string archive_path() const {
    return stage() == Stage::index ? "/sea/sea_index.zip" : "/sea/sea_pdx2.zip";
  }
  bool marked() { return stage() == Stage::index ? index_mark() == 1 : question_mark(2) == 1; }
};

INSTANTIATE_TEST_SUITE_P(BothStages, NewIndexStageTest,
                         ::testing::Values(Stage::index, Stage::question), [](const auto& test) {
                           // Gives the instances readable names in place of numbers.
                           return std::string(test.param == Stage::index ? "index" : "question");
                         });

TEST_P(NewIndexFailureTest, EndsOnThePackagesScreenWithNothingMarked) {
  if (stage() == Stage::question) install_index_rows();
  // An empty function stands for a server that cannot be reached, so there is no reply to script.
  if (failure().reply)
    server.on(archive_path(), failure().reply(stage()));
  else
    go_offline();
  enter(stage());
  ASSERT_TRUE(h.settle());

  if (failure().offline_alert) {
    ASSERT_NE(h.alert(), nullptr);
    EXPECT_EQ(h.alert()->title, "Pondrix");
    EXPECT_EQ(h.alert()->message, "No internet connection found");
    EXPECT_EQ(h.alert()->buttons, (Names{"OK"}));
    EXPECT_EQ(h.scene(), "new_index") << "the alert waits for the reader";
    EXPECT_FALSE(indicator());
    // Closing the alert is what sends the reader back, so the change of scene can be checked only
    // after this.
    ASSERT_TRUE(h.press(1));
    ASSERT_TRUE(h.settle());
  } else {
    EXPECT_EQ(h.alert(), nullptr);
  }
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_FALSE(indicator());
  EXPECT_FALSE(marked()) << "the next tap offers the download again";
  // In the question stage the rows are there already, put in by install_index_rows(), so their
  // absence is checked for the index stage alone.
  if (stage() == Stage::index) {
    EXPECT_TRUE((question_rows("sea")).empty());
    EXPECT_TRUE((question_archive_rows("sea")).empty());
  }
  EXPECT_FALSE(std::filesystem::exists(h.documents() / "sea_pdx1"));
  EXPECT_TRUE((strays()).empty());
}

INSTANTIATE_TEST_SUITE_P(BothStages, NewIndexFailureTest,
                         ::testing::Combine(::testing::Values(Stage::index, Stage::question),
                                            ::testing::ValuesIn(kFailures)),
                         [](const auto& test) {
                           std::string name =
                               std::string(std::get<0>(test.param) == Stage::index ? "index_"
                                                                                   : "q_") +
                               std::get<1>(test.param).label;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so index with "cut off" becomes index_cut_off.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(NewIndexTest, AFailedPackageInstallIsOfferedAgainByTheNextTap) {
  // Three attempts follow on the same package: without a connection, with a damaged archive, and
  // with a good one. The mark must stay 0 until the last succeeds.
  go_offline();
  ASSERT_TRUE(tap_package("sea"));
  ASSERT_TRUE(h.settle());
  ASSERT_NE(h.alert(), nullptr);
  ASSERT_TRUE(h.press(1));
  ASSERT_TRUE(h.settle());
  ASSERT_EQ(h.scene(), "index_menu2");
  EXPECT_EQ(index_mark(), 0);

  go_online();
  server.on("/sea/sea_index.zip", FaultReply(200, corrupt_archive(good_index_archive())));
  ASSERT_TRUE(tap_package("sea"));
  ASSERT_TRUE(h.settle());
  ASSERT_EQ(h.scene(), "index_menu2");
  EXPECT_EQ(index_mark(), 0);

  // Scripting the path again replaces the damaged reply.
  server.on("/sea/sea_index.zip", FaultReply(200, good_index_archive()));
  ASSERT_TRUE(tap_package("sea"));
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.scene(), "main_index");
  EXPECT_EQ(index_mark(), 1);
  EXPECT_EQ(question_rows("sea").size(), 2u);
  // The offline tap reached no server, so the list holds two requests, the damaged fetch and the
  // good one. With parentheses, Names(2, x) means two copies of x.
  EXPECT_EQ(service_requests(), Names(2, "/sea/sea_index.zip")) << "one fetch per tap online";
}

TEST_F(NewIndexTest, AnImportThatFailsLeavesThePackageUnmarkedAndSaysWhy) {
  // The trigger makes every insert into pdx_pkg_index fail. The download itself goes well, and
  // what is tested is an import that cannot store its rows.
  execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON pdx_pkg_index "
      "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  server.on("/sea/sea_index.zip", FaultReply(200, good_index_archive()));
  enter(Stage::index);
  ASSERT_TRUE(h.settle());

  ASSERT_NE(h.alert(), nullptr);
  EXPECT_EQ(h.alert()->message, "This download could not be saved on this device");
  ASSERT_TRUE(h.press(1));
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_EQ(index_mark(), 0);
  EXPECT_TRUE((question_rows("sea")).empty()) << "the import is one transaction";
}

// What the database holds while the archive is being unpacked is what an app killed
// at that moment leaves behind: the package or question must not be marked yet.
TEST_P(NewIndexStageTest, NothingIsMarkedWhileTheArchiveIsUnpacked) {
  if (stage() == Stage::question) install_index_rows();
  server.on(archive_path(), FaultReply(200, good_archive(stage())));
  // Back to before the install, for another attempt.
  const auto not_installed = [&] {
    // An index install leaves rows in two tables besides its mark, a question install only its
    // mark. Files already unpacked are left in place.
    if (stage() == Stage::index) {
      execute("DELETE FROM index_que WHERE block_nm = 'sea'");
      execute("DELETE FROM pdx_pkg_index WHERE pkg_name = 'sea'");
      set_package_install_mark(files(), "sea", false);
    } else {
      set_question_install_mark(files(), "sea", 2, false);
    }
  };
  // Frame by frame, so as to look between the frame that asks for the extraction and
  // the one that delivers it. A loaded machine may let the extraction finish within the
  // frame that asked for it; that attempt shows nothing and the install runs again.
  bool looked = false;
  // Repeats until one attempt has been caught in the middle of unpacking, five times at most.
  for (int attempt = 0; attempt < 5 && !looked; ++attempt) {
    not_installed();
    enter(stage());
    // Stops at the first frame with an extraction under way. A changed scene stops it as well,
    // since the install has then run to its end unobserved.
    px::test::pump_until(
        [&] { return h.platform().zip().in_flight() != 0 || h.scene() != "new_index"; },
        [&] { h.backend().run_frame(h.platform()); }, std::chrono::seconds(20),
        std::chrono::milliseconds(1));
    // The archive has arrived and is being unpacked at this point, so a mark set too early would
    // already be visible.
    if (h.platform().zip().in_flight() == 1) {
      looked = true;
      EXPECT_FALSE(marked());
    }
    // Lets the install finish, so each attempt also proves that the mark does come once the work
    // is done.
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.scene(), stage() == Stage::index ? "main_index" : "page1st");
    EXPECT_TRUE(marked());
  }
  EXPECT_TRUE(looked) << "every attempt was unpacked within one frame";
}

TEST_P(NewIndexStageTest, APartFileThatCannotBeWrittenIsNamedAndNotTakenForBeingOffline) {
  if (stage() == Stage::question) install_index_rows();
  server.on(archive_path(), FaultReply(200, good_archive(stage())));
  // Puts a folder where the partial download should be written, so the file cannot be created.
  // substr(5) drops the leading "/sea/", which leaves sea_index.zip.part or sea_pdx2.zip.part.
  std::filesystem::create_directories(h.temp() / (archive_path().substr(5) + ".part"));
  enter(stage());
  ASSERT_TRUE(h.settle());

  ASSERT_NE(h.alert(), nullptr);
  EXPECT_EQ(h.alert()->title, "Pondrix");
  // The message has to differ from the one for a lost connection, because trying again online
  // would not help here.
  EXPECT_EQ(h.alert()->message, "This download could not be saved on this device");
  EXPECT_EQ(h.alert()->buttons, (Names{"OK"}));
  EXPECT_FALSE(indicator());
  ASSERT_TRUE(h.press(1));
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_FALSE(marked());
}

// Entries beside the archive's own folder: what the desktop systems add when they pack
// a folder, and entries aimed at something the app keeps in the documents directory.
struct OutsideEntry {
  const char* label;
  px::test::ZipEntry entry;
  const char* target;  // the path below the documents directory it would replace
};

void PrintTo(const OutsideEntry& c, std::ostream* out) {
  *out << c.label;
}

// The entries fall into three groups: files that desktop systems add, names the app uses itself,
// and folders of other installs. sea_pdx3 belongs to the same package but is neither the index
// folder nor that of question 2, so both stages must leave it out.
const OutsideEntry kOutsideEntries[] = {
    {"finder_ds_store", file_entry(".DS_Store", "Bud1"), ".DS_Store"},
    {"windows_thumbs_db", file_entry("Thumbs.db", "thumbnails"), "Thumbs.db"},
    {"database", file_entry("db_pdx.sqlite", "attacker's tables"), "db_pdx.sqlite"},
    {"journal_folder", dir_entry("db_pdx.sqlite-journal/"), "db_pdx.sqlite-journal"},
    {"device_id", file_entry("device_id", "someone else"), "device_id"},
    {"package_picture", file_entry("block1.png", "picture"), "block1.png"},
    {"other_index", file_entry("fish_index/fish_index.csv", "1|fish|a|b|1|1\n"),
     "fish_index/fish_index.csv"},
    {"other_question", file_entry("fish_pdx1/1lp.png", "png"), "fish_pdx1/1lp.png"},
    {"other_stage", file_entry("sea_pdx3/3lp.png", "png"), "sea_pdx3/3lp.png"},
};

class NewIndexOutsideTest : public NewIndexTest,
                            public ::testing::WithParamInterface<std::tuple<Stage, OutsideEntry>> {
};

TEST_P(NewIndexOutsideTest, AnEntryOutsideItsFolderIsLeftOutAndTheArchiveInstalls) {
  const auto [stage, outside] = GetParam();
  if (stage == Stage::question) install_index_rows();
  const std::string folder = stage == Stage::index ? "sea_index/" : "sea_pdx2/";
  // The outside entry comes first and a proper one follows, so the test also shows that skipping
  // an entry does not end the unpacking. The CSV serves in the question stage merely as a file to
  // find in the folder.
  server.on(stage == Stage::index ? "/sea/sea_index.zip" : "/sea/sea_pdx2.zip",
            FaultReply(200, px::test::zip_bytes(
                                {outside.entry, file_entry(folder + "sea_index.csv", kIndexCsv)})));
  const auto target = h.documents() / outside.target;
  // Some targets may exist before the install, so the test records the state beforehand and
  // compares with it instead of expecting the file to be absent.
  const bool was_there = std::filesystem::exists(target);
  const std::string before = read_bytes(target);
  const auto rows_before = block_rows();
  enter(stage);
  ASSERT_TRUE(h.settle());

  EXPECT_EQ(h.scene(), stage == Stage::index ? "main_index" : "page1st");
  EXPECT_EQ(h.alert(), nullptr);
  EXPECT_EQ(std::filesystem::exists(target), was_there);
  // The install writes its own mark to the database, so the bytes of that file may change. Its row
  // count is compared below instead.
  if (outside.target != std::string("db_pdx.sqlite")) {
    EXPECT_EQ(read_bytes(target), before);
  }
  EXPECT_TRUE(std::filesystem::exists(h.documents() / folder / "sea_index.csv"));
  EXPECT_EQ(block_rows().size(), rows_before.size()) << "the database is still the app's own";
  EXPECT_EQ(index_mark(), 1);
  if (stage == Stage::index) {
    EXPECT_EQ(question_rows("sea").size(), 2u);
  } else {
    EXPECT_EQ(question_mark(2), 1);
  }
  EXPECT_TRUE((px::test::list_tree(h.temp())).empty()) << "the archive is gone once installed";
}

INSTANTIATE_TEST_SUITE_P(BothStages, NewIndexOutsideTest,
                         ::testing::Combine(::testing::Values(Stage::index, Stage::question),
                                            ::testing::ValuesIn(kOutsideEntries)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param) == Stage::index ? "index_"
                                                                                      : "q_") +
                                  std::get<1>(test.param).label;
                         });

TEST_F(NewIndexTest, AnIndexCsvOverFourMebibytesIsImportedWhole) {
  // Captions of varied letters, so that the CSV compresses no better than real text.
  std::mt19937 random(7);
  std::string csv;
  // The shortest line has 219 bytes: 13 before the caption, 200 of caption and 6 after it. 22000
  // lines therefore exceed 4.8 million bytes, above the 4194304 required below.
  const int questions = 22000;
  for (int n = 1; n <= questions; ++n) {
    std::string caption(200, ' ');
    // The generator has a fixed seed, so each run builds the same captions.
    for (char& c : caption) c = static_cast<char>('a' + random() % 26);
    csv += std::to_string(n) + "|sea|q" + std::to_string(n) + ".png|" + caption + "?|1|1\n";
  }
  ASSERT_GT(csv.size(), size_t{4} << 20);
  server.on("/sea/sea_index.zip",
            FaultReply(200, px::test::zip_bytes({file_entry("sea_index/sea_index.csv", csv)})));
  enter(Stage::index);
  ASSERT_TRUE(h.settle(60000));

  EXPECT_EQ(h.scene(), "main_index");
  EXPECT_EQ(index_mark(), 1);
  // One row for each line of the CSV, so a file cut short at some size limit would show up as a
  // smaller count.
  EXPECT_EQ(question_archive_rows("sea").size(), static_cast<size_t>(questions));
}

TEST_F(NewIndexTest, LeftoversOfInstallsThatDidNotFinishGoAtTheNextStartUp) {
  const auto documents = h.documents();
  std::filesystem::create_directories(documents / "sea_pdx2");
  // Each of these streams is a temporary that closes its file at the end of the statement, so the
  // contents are on disk before startup() runs.
  std::ofstream(documents / "sea_pdx2/.px-00112233445566aa-3.part") << "half a picture";
  std::ofstream(documents / "sea_pdx2/2lp.png") << "a whole one";
  std::ofstream(h.temp() / "sea_pdx2.zip.part") << "half an archive";
  std::ofstream(h.temp() / "sea_index.zip") << "an archive that did not unpack";

  // Runs the start-up again on the app that is already open, with the same folders, in place of a
  // second app.
  startup(h.app());  // the next launch
  ASSERT_TRUE(h.settle());

  EXPECT_EQ(px::test::list_tree(documents / "sea_pdx2"), (Names{"2lp.png"}));
  // Partial files go, but a complete archive that was not unpacked stays in the temporary folder.
  EXPECT_EQ(px::test::list_tree(h.temp()), (Names{"sea_index.zip"}));
}

TEST_F(NewIndexTest, AnIndexArchiveWithoutItsCsvOpensAnEmptyChapterIndex) {
  struct Case {
    const char* what;
    std::vector<px::test::ZipEntry> entries;
  };
  // Both archives do contain a valid CSV, once under another name and once outside the package
  // folder. Any question row would mean that it was picked up from the wrong place.
  const Case cases[] = {
      {"no CSV in the folder",
       {file_entry("sea_index/sea_index1.png", png_bytes(4, 4)),
        file_entry("sea_index/other.csv", kIndexCsv)}},
      {"no folder at all",
       {file_entry(".DS_Store", "Bud1"), file_entry("sea_index.csv", kIndexCsv)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the mark of the previous round, so that the check below proves that this install set
    // it.
    set_package_install_mark(files(), "sea", false);
    server.on("/sea/sea_index.zip", FaultReply(200, px::test::zip_bytes(c.entries)));
    enter(Stage::index);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.scene(), "main_index");
    EXPECT_EQ(h.alert(), nullptr);
    // An archive without questions still counts as installed, so it is not fetched again on each
    // tap.
    EXPECT_EQ(index_mark(), 1);
    EXPECT_TRUE((question_rows("sea")).empty());
    EXPECT_FALSE(std::filesystem::exists(h.documents() / "sea_index.csv"));
  }
}

TEST_F(NewIndexTest, ANameThatIsNoSafePathEndsLikeAFailedDownload) {
  // These names climb out of the folder, contain a backslash, are empty or hold a zero byte. The
  // last is built with an explicit length, since it would otherwise end after the x.
  for (const std::string& name : Names{"../sea", "sea/..", "a\\b", "", std::string("x\0y", 3)}) {
    SCOPED_TRACE(name);
    enter(Stage::index, name);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.scene(), "index_menu2");
    EXPECT_EQ(h.alert(), nullptr);
    EXPECT_FALSE(indicator());
  }
  // The names are refused before a request is made from them, so the server hears nothing in any
  // round.
  EXPECT_TRUE((service_requests()).empty());
  EXPECT_TRUE((strays()).empty());
}

TEST_F(NewIndexTest, WithNothingAskedForItReturnsToThePackagesScreen) {
  // Goes to the scene directly and not through enter(), with go_from at a value that asks for
  // neither stage.
  h.state().go_from = 4;
  h.go("new_index");
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.scene(), "index_menu2");
  EXPECT_TRUE((service_requests()).empty());
}

TEST_F(NewIndexTest, AnInstallThatEndsAfterTheSceneWasLeftIsStillRecorded) {
  // The delay leaves time to move to another scene before the archive arrives.
  server.on("/sea/sea_index.zip",
            FaultReply(200, good_index_archive()).delayed(std::chrono::milliseconds(800)));
  enter(Stage::index);
  h.go("flair");
  ASSERT_TRUE(h.settle());

  // The install finishes in the background: it is recorded, but it must not pull the reader away
  // to the chapter index.
  EXPECT_EQ(h.scene(), "flair");
  EXPECT_EQ(index_mark(), 1);
  EXPECT_EQ(question_rows("sea").size(), 2u);
  EXPECT_TRUE((px::test::list_tree(h.temp())).empty());
}

}  // namespace
}  // namespace pondrix::test
