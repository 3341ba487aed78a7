// Unpublishing a package as an operator does it, beside a running service, on either
// store: the package leaves the catalogue and the counters at once, and the devices
// that installed it still get its archives.

#include <gtest/gtest.h>
#include <signal.h>

#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/postgres_cluster.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

// The default store in the data folder, or a PostgreSQL database given with --store.
class UnpublishTest : public ::testing::TestWithParam<bool> {
 protected:
  // Both stores get --data, since the archives are read from that folder in either case; --store
  // is added only for PostgreSQL.
  std::vector<std::string> where() {
    std::vector<std::string> options = {"--data", data.path().string()};
    if (GetParam()) options.insert(options.end(), {"--store", uri});
    return options;
  }

  ToolRun tool(std::vector<std::string> args) {
    const std::vector<std::string> options = where();
    args.insert(args.begin() + 1, options.begin(), options.end());
    return run_tool(args);
  }

  px::test::TempDir data;
  px::test::TempDir source;
  // Made anew for each test, so no test sees another's rows. The SQLite case never calls shared()
  // and so needs no cluster.
  std::string uri = GetParam() ? PostgresCluster::shared().new_database() : "";
};

TEST_P(UnpublishTest, ThePackageLeavesEveryListingAndItsArchivesStay) {
  // The order fixes the ids in the listing at the end: sea is 3 and sky is 4.
  for (const char* name : {"sea", "sky"}) {
    write_author_folder(source / name, folder_recipe(name, {"Why?"}));
    ASSERT_EQ(tool({"add-package", (source / name).string()}).exit_code, 0);
  }
  // Not run through tool(), which would wait for the service to end.
  std::vector<std::string> serve = {"serve", "--port", "0"};
  const std::vector<std::string> options = where();
  serve.insert(serve.end(), options.begin(), options.end());
  ServingTool serving(serve);
  const uint16_t port = serving.port();
  ASSERT_NE(port, 0) << serving.first_line();
  // Reading the catalogue before the unpublish gives the service a chance to cache a reply with
  // sea in it; without this the later check could pass on a reply built afresh.
  ASSERT_NE(http_get(port, "/get_block.php?id=").body.find("\"sea\""), std::string::npos);
  // This one like is the first 1 after "unpublished" in the final listing.
  ASSERT_EQ(http_get(port, "/update_likes.php?block_nm=sea").status, 200);

  const ToolRun unpublished = tool({"unpublish", "sea"});
  EXPECT_EQ(unpublished.exit_code, 0) << unpublished.err;
  // The running service's cached replies follow the store's version.
  const std::string catalogue = http_get(port, "/get_block.php?id=").body;
  EXPECT_EQ(catalogue.find("\"sea\""), std::string::npos) << catalogue;
  EXPECT_NE(catalogue.find("\"sky\""), std::string::npos) << catalogue;
  const std::string counters = http_get(port, "/get_count_like_downloads.php").body;
  EXPECT_EQ(counters.find("\"sea\""), std::string::npos) << counters;
  EXPECT_NE(counters.find("\"sky\""), std::string::npos) << counters;
  // Two archives of sea are fetched from here on, yet the listing below expects a download count
  // of 1.
  const HttpReply index = http_get(port, "/sea/sea_index.zip");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.body, read_file(data.path() / "files/sea/sea_index.zip"));
  EXPECT_EQ(http_get(port, "/sea/sea_pdx1.zip").status, 200);
  // The service has ended before the list below reads the counts from the store.
  EXPECT_EQ(serving.stop(SIGTERM), 0);

  // A second unpublish is refused just like a name that never existed, while leaving the name out
  // is a usage error with status 2.
  const ToolRun again = tool({"unpublish", "sea"});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.err, "pondrix-content: no published package is named \"sea\"\n");
  EXPECT_EQ(tool({"unpublish", "ocean"}).exit_code, 1);
  EXPECT_EQ(tool({"unpublish"}).exit_code, 2);
  const ToolRun listed = tool({"list"});
  // The active column, 1 for sky, reads "unpublished" for sea, and the row keeps its likes,
  // downloads and questions.
  EXPECT_NE(listed.out.find("3\tsea\tunpublished\t1\t1\t1\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("4\tsky\t1\t0\t0\t1\n"), std::string::npos) << listed.out;
}

INSTANTIATE_TEST_SUITE_P(Stores, UnpublishTest, ::testing::Values(false, true),
                         [](const auto& store) {
                           // The returned word ends the test's name, where GoogleTest accepts only
                           // letters, digits and underscores.
                           return std::string(store.param ? "postgresql" : "sqlite");
                         });

}  // namespace
}  // namespace pondrix::content::test
