// The statements the packages screen, the download scene and the chapter index run:
// the catalogue, the install marks, the index import and the question captions.

#include "store/index_import.h"
#include "store/install_marks.h"
#include "store/package_catalogue.h"
#include "store/package_counters.h"
#include "store/package_store.h"
#include "store/package_versions.h"
#include "store_fixture.h"

namespace pondrix::testing {
namespace {

// insert_block() makes the tables and the two seed rows, so ids 1 and 2 are taken from the start
// and the tests add their own packages from 5 upwards.
class StoreOperationsTest : public StoreTest {
 protected:
  StoreOperationsTest() { store_.insert_block(); }
};

// The number n is used twice: in the picture name, and by the import in the question's key, so "2"
// for birds gives pic2.png and birds_pdx2.
IndexRecord record(const std::string& n, const std::string& package, const std::string& question) {
  return {n, package, "pic" + n + ".png", question, "1", "1"};
}

TEST_F(StoreOperationsTest, CatalogueInsertRefusesStoredAndMalformedIds) {
  EXPECT_TRUE(insert_catalogue_package(files_, {"5", "birds", "aW1n", "3", "4", "1"}));
  // An id that is already stored is refused even under another name, and the row that holds it
  // stays as it was. The next line shows the same for a seed row.
  EXPECT_FALSE(insert_catalogue_package(files_, {"5", "other", "", "0", "0", "1"}));
  EXPECT_FALSE(insert_catalogue_package(files_, {"1", "intruder", "", "0", "0", "1"}));
  // Besides text that is no number, zero and negative ids are refused. Twenty nines do not fit in
  // 64 bits and must be refused, not cut to some other id.
  for (const char* id : {"", "abc", "0", "-3", "5x", "99999999999999999999"}) {
    EXPECT_FALSE(insert_catalogue_package(files_, {id, "bad", "", "0", "0", "1"})) << id;
  }
  EXPECT_EQ(query("SELECT group_concat(name) FROM (SELECT name FROM block ORDER BY id)"),
            "2013free,pdx_comp,birds");
  // The three values are joined without a separator, so the result reads "integer", "integer",
  // "0". A package from the catalogue starts with a mark of 0, where a seed row has NULL.
  EXPECT_EQ(query("SELECT typeof(active) || typeof(hasdownload) || hasdownload FROM block "
                  "WHERE id = 5"),
            "integerinteger0");
}

TEST_F(StoreOperationsTest, LastActiveIdSkipsInactivePackagesAndIsEmptyWithNone) {
  insert_catalogue_package(files_, {"7", "birds", "", "0", "0", "1"});
  insert_catalogue_package(files_, {"9", "fish", "", "0", "0", "0"});
  // Id 9 is higher but inactive, so the answer is 7. It is returned as text, which leaves the
  // empty string free to mean that no package is active.
  EXPECT_EQ(last_active_package_id(files_), "7");
  run("UPDATE block SET active = 0");
  EXPECT_EQ(last_active_package_id(files_), "");
}

TEST_F(StoreOperationsTest, CountersAreStoredByName) {
  // A name without a row is passed over: it adds no package and does not stop the counts of the
  // others from being stored.
  update_package_counts(files_, {{"pdx_comp", "11", "12"}, {"nobody", "13", "14"}});
  EXPECT_EQ(store_.read_db_blk_likes(2), "11");
  EXPECT_EQ(store_.read_db_blk_download(2), "12");
  EXPECT_EQ(query("SELECT count(*) FROM block WHERE likes = '13'"), "0");
}

TEST_F(StoreOperationsTest, PackageMarkIsNullForSeedRowsAndANumberOnceSet) {
  insert_catalogue_package(files_, {"5", "birds", "", "0", "0", "1"});
  // No value stands for a NULL mark and, as the last check shows, also for a package without a
  // row. A caller cannot tell the two apart from this result alone.
  EXPECT_EQ(package_install_mark(files_, "2013free"), std::nullopt);
  EXPECT_EQ(package_install_mark(files_, "birds"), 0);
  set_package_install_mark(files_, "birds", true);
  EXPECT_EQ(package_install_mark(files_, "birds"), 1);
  EXPECT_EQ(query("SELECT typeof(hasdownload) FROM block WHERE name = 'birds'"), "integer");
  set_package_install_mark(files_, "birds", false);
  EXPECT_EQ(package_install_mark(files_, "birds"), 0);
  EXPECT_EQ(package_install_mark(files_, "unknown"), std::nullopt);
}

TEST_F(StoreOperationsTest, ImportAddsOneRowToEachTablePerRecordInFileOrder) {
  // The comma and the apostrophe are there to show that a question reaches the table exactly as
  // given, neither split nor ending a quoted SQL string early.
  const std::vector<IndexRecord> records = {record("1", "birds", "Why do birds sing, and fly?"),
                                            record("2", "birds", "Why don't owls sleep at night?")};
  ASSERT_TRUE(import_index_records(files_, "birds", records));

  auto db = database();
  SQLite::Statement questions(
      db, "SELECT block_nm, img, que, type_que, active, new_que FROM index_que ORDER BY id");
  std::vector<std::string> got;
  while (questions.executeStep()) {
    std::string row;
    for (int c = 0; c < 6; ++c) row += questions.getColumn(c).getString() + "|";
    got.push_back(row);
  }
  EXPECT_EQ(got,
            (std::vector<std::string>{"birds|pic1.png|Why do birds sing, and fly?|1|1|1|",
                                      "birds|pic2.png|Why don't owls sleep at night?|1|1|1|"}));
  // The key is the package name, "_pdx" and the record's number. Every question starts with the
  // integer 0, not NULL, so it counts as not yet fetched.
  EXPECT_EQ(query("SELECT group_concat(pkg_name || ':' || pdx_question || ':' || "
                  "typeof(hasdownload) || hasdownload, ' ') FROM pdx_pkg_index"),
            "birds:birds_pdx1:integer0 birds:birds_pdx2:integer0");
}

TEST_F(StoreOperationsTest, RecordsNamingAnotherPackageAreNotImported) {
  // A CSV of one package must not add questions to another package's chapter index,
  // nor to one whose name differs only in case.
  ASSERT_TRUE(import_index_records(
      files_, "birds",
      {record("1", "birds", "own"), record("2", "sea", "not ours"),
       record("3", "Birds", "not ours either"), record("4", "birds", "own too")}));
  EXPECT_EQ(query("SELECT group_concat(block_nm || ':' || que, ' ') FROM index_que"),
            "birds:own birds:own too");
  // The call above succeeds although two records were passed over. Keys follow the number in the
  // record and not its place among those kept, so the second one is birds_pdx4 and not birds_pdx2.
  EXPECT_EQ(query("SELECT group_concat(pkg_name || ':' || pdx_question, ' ') FROM pdx_pkg_index"),
            "birds:birds_pdx1 birds:birds_pdx4");
}

TEST_F(StoreOperationsTest, AnInstalledIndexIsStoredWithItsMarkOrNotAtAll) {
  // The mark is kept in the package's row of the block table, so that row has to exist before the
  // index is imported.
  insert_catalogue_package(files_, {"5", "birds", "", "0", "0", "1"});
  ASSERT_TRUE(import_installed_index(files_, "birds", {record("1", "birds", "a")}));
  EXPECT_EQ(package_install_mark(files_, "birds"), 1);
  EXPECT_EQ(query("SELECT count(*) FROM index_que"), "1");

  insert_catalogue_package(files_, {"6", "fish", "", "0", "0", "1"});
  // The trigger makes every insert into index_que fail from here on. The mark of fish must then
  // stay 0, or the package would count as installed without having any questions.
  run("CREATE TRIGGER refuse BEFORE INSERT ON index_que BEGIN SELECT RAISE(ABORT, 'full'); END");
  EXPECT_FALSE(import_installed_index(files_, "fish", {record("1", "fish", "gills?")}));
  EXPECT_EQ(package_install_mark(files_, "fish"), 0);
}

// A new version's index takes the place of the one installed before, in the same
// transaction; another package's questions stay.
TEST_F(StoreOperationsTest, AnInstalledIndexReplacesTheEarlierVersionsQuestions) {
  insert_catalogue_package(files_, {"5", "birds", "", "0", "0", "1"});
  ASSERT_TRUE(import_installed_index(
      files_, "birds",
      {record("1", "birds", "a"), record("2", "birds", "b"), record("3", "birds", "c")}));
  ASSERT_TRUE(import_index_records(files_, "fish", {record("1", "fish", "gills?")}));
  // Question 2 is marked as fetched so that the second import can be seen to drop the mark along
  // with the old row.
  set_question_install_mark(files_, "birds", 2, true);
  int earlier = 0;
  ASSERT_TRUE(import_installed_index(
      files_, "birds", {record("1", "birds", "A"), record("2", "birds", "B")}, &earlier));
  // The optional last argument receives how many questions were replaced: the 3 of the earlier
  // version, not the 2 that took their place.
  EXPECT_EQ(earlier, 3);
  EXPECT_EQ(read_question_captions(files_, "birds").captions, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(question_install_mark(files_, "birds", 2), 0) << "fetched anew in its new version";
  // Two rows and not five: the earlier keys are deleted, and birds_pdx3 does not outlive the
  // version that had a third question.
  EXPECT_EQ(query("SELECT count(*) FROM pdx_pkg_index WHERE pkg_name = 'birds'"), "2");
  EXPECT_EQ(read_question_captions(files_, "fish").captions, std::vector<std::string>{"gills?"});
}

// The first versions a device hears of are taken as they stand; a later, other one
// marks the package changed, and taking it replaces the picture when there is one and
// offers an installed package again.
TEST_F(StoreOperationsTest, AnotherListedVersionMarksThePackageChangedUntilItIsTaken) {
  insert_catalogue_package(files_, {"5", "birds", "b2xk", "0", "0", "1"});
  insert_catalogue_package(files_, {"6", "fish", "b2xk", "0", "0", "1"});
  set_package_install_mark(files_, "birds", true);
  using Versions = std::vector<ListedVersion>;
  EXPECT_TRUE(
      changed_packages(files_,
                       Versions{{"birds", "100"}, {"fish", "100"}, {"owls", "7"}, {"2013free", ""}})
          .empty());
  // Each version is compared with the one noted by the first call. Birds went from 100 to 200 and
  // is reported, and fish is still at 100. Owls went from 7 to 8 but has no row to change.
  const std::vector<ChangedPackage> changed =
      changed_packages(files_, Versions{{"birds", "200"}, {"fish", "100"}, {"owls", "8"}});
  ASSERT_EQ(changed.size(), 1u) << "owls has no row: its version is only noted";
  EXPECT_EQ(changed[0].id, 5);
  EXPECT_EQ(changed[0].version, "200");
  // Asking a second time gives the same answer, so changed_packages() does not note the 200
  // itself. If it did, an update that was reported but never taken would not be offered again.
  EXPECT_EQ(changed_packages(files_, Versions{{"birds", "200"}}).size(), 1u)
      << "changed until it is taken";

  // Taking the version does three things at once: it stores the new picture, sets the mark back
  // from 1 to 0, and notes 200, so that the same version is no longer reported.
  ASSERT_TRUE(take_new_version(files_, changed[0], "bmV3"));
  EXPECT_EQ(query("SELECT img FROM block WHERE id = 5"), "bmV3");
  EXPECT_EQ(package_install_mark(files_, "birds"), 0);
  EXPECT_TRUE(changed_packages(files_, Versions{{"birds", "200"}}).empty());

  // Hidden at the service, so not in its catalogue: the picture stays, a mark of 0 too.
  ASSERT_TRUE(take_new_version(files_, {6, "fish", "300"}, std::nullopt));
  EXPECT_EQ(query("SELECT img FROM block WHERE id = 6"), "b2xk");
  EXPECT_EQ(package_install_mark(files_, "fish"), 0);
  // The mark of a seed row stays NULL. Only a package that has a mark goes back to 0.
  ASSERT_TRUE(take_new_version(files_, {1, "2013free", "1"}, std::nullopt));
  EXPECT_EQ(package_install_mark(files_, "2013free"), std::nullopt) << "a seed row holds no mark";
}

TEST_F(StoreOperationsTest, ImportIsAllOrNothing) {
  // The trigger refuses only the third question's key, when two whole records have already been
  // written. Finding both tables empty shows that the import undoes its earlier inserts.
  run("CREATE TRIGGER refuse_third BEFORE INSERT ON pdx_pkg_index "
      "WHEN NEW.pdx_question = 'birds_pdx3' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_FALSE(import_index_records(
      files_, "birds",
      {record("1", "birds", "a"), record("2", "birds", "b"), record("3", "birds", "c")}));
  EXPECT_EQ(query("SELECT count(*) FROM index_que"), "0");
  EXPECT_EQ(query("SELECT count(*) FROM pdx_pkg_index"), "0");
}

TEST_F(StoreOperationsTest, QuestionMarkReadsZeroWithoutARowAndFollowsTheDownload) {
  import_index_records(files_, "birds", {record("1", "birds", "a"), record("2", "birds", "b")});
  EXPECT_EQ(question_install_mark(files_, "birds", 2), 0);
  // Question 3 has no row and still reads 0. This differs from the package mark, which gives no
  // value when the row is missing.
  EXPECT_EQ(question_install_mark(files_, "birds", 3), 0);
  set_question_install_mark(files_, "birds", 2, true);
  EXPECT_EQ(question_install_mark(files_, "birds", 2), 1);
  EXPECT_EQ(question_install_mark(files_, "birds", 1), 0);
  set_question_install_mark(files_, "birds", 2, false);
  EXPECT_EQ(question_install_mark(files_, "birds", 2), 0);
}

TEST_F(StoreOperationsTest, ChapterCaptionsComeInStoredOrderForTheSelectedPackageOnly) {
  import_index_records(files_, "birds",
                       {record("1", "birds", "first"), record("2", "birds", "second")});
  import_index_records(files_, "fish", {record("1", "fish", "gills?")});
  // Birds is imported a second time, with fish in between. import_index_records() adds to the
  // questions already there, where import_installed_index() would replace them, so all three
  // captions are expected.
  import_index_records(files_, "birds", {record("3", "birds", "third")});

  state_.blk_nm = "birds";
  store_.read_db_index();
  EXPECT_EQ(state_.que, (TextList{"first", "second", "third"}));
  // index_count is one more than the number of captions: three give 4 here, and a package without
  // any gives 1 below.
  EXPECT_EQ(state_.index_count, 4);

  state_.blk_nm = "empty";
  store_.read_db_index();
  EXPECT_EQ(state_.index_count, 1);
  // Reading a package without questions changes the count but does not clear the captions, so que
  // still holds those of birds. Code that uses que has to go by index_count.
  EXPECT_EQ(state_.que, (TextList{"first", "second", "third"}));
}

TEST_F(StoreOperationsTest, CaptionsAreReadForTheNamedPackageAndNoneForNoPackage) {
  import_index_records(files_, "birds",
                       {record("1", "birds", "first"), record("2", "birds", "second")});

  const QuestionCaptions birds = read_question_captions(files_, "birds");
  // Having no package selected is not a failed read: the result is complete and simply has no
  // captions.
  const QuestionCaptions none = read_question_captions(files_, std::nullopt);

  EXPECT_TRUE(birds.complete);
  EXPECT_EQ(birds.captions, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(none.complete);
  EXPECT_TRUE(none.captions.empty());
}

// A read that fails leaves the chapter count as it was rather than counting no questions.
TEST_F(StoreTest, CaptionsThatCannotBeReadAreNotCountedAsNone) {
  // StoreTest has not made the tables, so this read fails. An incomplete result is what tells the
  // caller that the empty list does not mean there are no questions.
  EXPECT_FALSE(read_question_captions(files_, "birds").complete);

  state_.blk_nm = "birds";
  state_.index_count = 3;
  store_.read_db_index();
  // Had the failure been taken for an empty index, the count would now be 1.
  EXPECT_EQ(state_.index_count, 3);
}

}  // namespace
}  // namespace pondrix::testing
