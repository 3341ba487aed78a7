// A package for offline, the download scene over a slow line and the grown-ups' gate,
// through the real `pondrix --headless` as a maker's QA script sees them: the chapter
// index's marks and its offer, the fetch of every question, the bytes received and the
// back button that stops them, and the gate before a link out.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/grown_up_gate.h"
#include "shell/grown_up_task.h"
#include "store/install_marks.h"
#include "tests/packages/content_service_process.h"
#include "tests/packages/new_index_fixture.h"
#include "tests/support/grown_up_gate_steps.h"
#include "tests/support/temp_dir.h"

#ifndef PONDRIX_BINARY
#error "PONDRIX_BINARY must name the built pondrix"
#endif

namespace pondrix::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kGateSeed = 77;

// The script's output cut at its "== NAME" lines.
std::map<std::string, std::string> sections_of(const std::string& out) {
  std::map<std::string, std::string> sections;
  std::string current;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("== ")) {
      current = line.substr(3);
      continue;
    }
    sections[current] += line + "\n";
  }
  return sections;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct Folders {
  Folders() {
    fs::create_directories(root / "documents");
    fs::create_directories(root / "temp");
  }
  fs::path documents() const { return root / "documents"; }
  fs::path temp() const { return root / "temp"; }
  px::test::TempDir root;
};

std::vector<std::string> driver_args(const Folders& folders, const std::string& script,
                                     const std::string& url) {
  return {"--headless",
          "--script",
          script,
          "--documents",
          folders.documents().string(),
          "--temp",
          folders.temp().string(),
          "--service-url",
          url,
          "--probe-url",
          url,
          "--day",
          "12"};
}

ChildResult run_script(const Folders& folders, const std::string& script, const std::string& url,
                       std::vector<std::string> extra = {}) {
  const fs::path file = folders.root / "script.pxs";
  std::ofstream(file) << script;
  std::vector<std::string> args = driver_args(folders, file.string(), url);
  args.insert(args.end(), extra.begin(), extra.end());
  return run_child(PONDRIX_BINARY, args);
}

// The script from standard input, its second part a second after the first, as a QA
// program feeds the driver line by line: the driver's clock stands still while it waits
// for a line, and the line brings its bytes meanwhile.
ChildResult run_script_with_a_pause(const Folders& folders, const std::string& first,
                                    const std::string& second, const std::string& url) {
  const fs::path one = folders.root / "first.pxs", two = folders.root / "second.pxs";
  std::ofstream(one) << first;
  std::ofstream(two) << second;
  std::string command = "{ cat '" + one.string() + "'; sleep 1; cat '" + two.string() + "'; } | '" +
                        std::string(PONDRIX_BINARY) + "'";
  for (const std::string& arg : driver_args(folders, "-", url)) command += " '" + arg + "'";
  return run_child("/bin/sh", {"-c", command});
}

// The intro, the packages screen, and the tap on the "sea" package's row, which lies
// below the screen until the list is scrolled.
const char* kToTheSeaPackage =
    "wait 1600\n"
    "tap 389 916\n"
    "settle\n"
    "expect-scene index_menu2\n"
    "drag 384 900 384 200\n"
    "tap 384 1000\n";

TEST(OfflineDriver, TheMarksTheWholePackageAndTheGateBeforeTheSite) {
  const fs::path demo = PONDRIX_DEMO_PACKAGES;
  ContentServiceProcess service({demo / "sea", demo / "sky"});
  Folders folders;
  const int answer = GrownUpTasks(kGateSeed).next().answer();
  const std::string script = std::string(kToTheSeaPackage) +
                             "settle\n"
                             "expect-scene main_index\n"
                             "wait 100\n"
                             "echo == before\n"
                             "tree\n"
                             "requests\n"
                             "tap 620 40\n"
                             "settle\n"
                             "expect-scene main_index\n"
                             "wait 100\n"
                             "echo == after\n"
                             "tree\n"
                             "requests\n"
                             // Back to the packages screen, to its information page.
                             "tap 45 40\n"
                             "settle\n"
                             "wait 600\n"
                             "tap 617 40\n"
                             "settle\n"
                             "expect-scene info_page\n"
                             "tap 384 874\n"
                             "echo == gate\n"
                             "tree\n"
                             "requests\n"
                             "audio\n" +
                             grown_up_gate_lines(answer) +
                             "wait 100\n"
                             "echo == through\n"
                             "tree\n"
                             "requests\n";
  const ChildResult run = run_script(
      folders, script, service.url(),
      {"--site-url", "https://pondrix.test/site", "--gate-seed", std::to_string(kGateSeed)});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  auto sections = sections_of(run.out);

  // Installed, no question on the device yet: each row says so, and the offer is there.
  const std::string& before = sections["before"];
  EXPECT_EQ(count_of(before, R"("image":"images/to_fetch.png")"), 3u) << before;
  EXPECT_EQ(count_of(before, R"("image":"images/on_device.png")"), 0u);
  EXPECT_NE(before.find(R"("name":"fetch_all")"), std::string::npos);
  // After the offer: every question fetched, once, and every row on the device.
  const std::string& after = sections["after"];
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(count_of(after, "/sea/sea_pdx" + std::to_string(n) + ".zip"), 1u) << n;
  EXPECT_EQ(count_of(after, R"("image":"images/on_device.png")"), 3u) << after;
  EXPECT_EQ(after.find(R"("name":"fetch_all")"), std::string::npos);
  for (int n = 1; n <= 3; ++n)
    EXPECT_TRUE(fs::exists(folders.documents() / ("sea_pdx" + std::to_string(n)))) << n;
  EXPECT_TRUE(fs::is_empty(folders.temp()));

  // The site zone opens the gate, and says "Ask a grown-up"; nothing leaves the app.
  const std::string& gate = sections["gate"];
  EXPECT_NE(gate.find(R"("name":"grown_up_gate")"), std::string::npos) << gate;
  EXPECT_NE(gate.find("Grown-ups: what is"), std::string::npos);
  EXPECT_EQ(gate.find(R"("method":"OPEN")"), std::string::npos);
  EXPECT_NE(gate.find(R"("event":"play","handle")"), std::string::npos);
  EXPECT_NE(gate.find(kAskAGrownUpVoice), std::string::npos);
  // Through it, the site opens, once, and the gate is gone.
  const std::string& through = sections["through"];
  EXPECT_EQ(count_of(through, R"("method":"OPEN","url":"https://pondrix.test/site")"), 1u)
      << through;
  EXPECT_EQ(through.find(R"("name":"grown_up_gate")"), std::string::npos);
}

// Over a slow line the download scene shows the bytes received of the archive's length;
// its back button stops the archive and leaves nothing of it on the device.
TEST(OfflineDriver, TheDownloadShowsItsBytesAndBackStopsItLeavingNothing) {
  px::test::FaultServer server;
  server.on("/probe", px::test::FaultReply(200, "<html>online</html>"));
  server.on("/get_count_like_downloads.php", px::test::FaultReply(200, "no data"));
  server.on("/get_block.php",
            px::test::FaultReply(
                200, nlohmann::json::array({package_record("3", "sea", png_base64(8, 8))}).dump()));
  server.on("/sea/sea_index.zip",
            px::test::FaultReply(200, good_index_archive(2000000)).paced(40000));
  Folders folders;
  const std::string arriving = std::string(kToTheSeaPackage) +
                               "wait 500\n"
                               "expect-scene new_index\n";
  const std::string then_back =
      "wait 200\n"
      "echo == progress\n"
      "tree\n"
      "tap 45 40\n"
      "settle\n"
      "expect-scene index_menu2\n"
      "wait 3000\n";
  const ChildResult run = run_script_with_a_pause(folders, arriving, then_back, server.url("/"));
  ASSERT_EQ(run.exit_code, 0) << run.out;
  auto sections = sections_of(run.out);

  const std::string& progress = sections["progress"];
  EXPECT_NE(progress.find(R"("name":"progress_bar")"), std::string::npos) << progress;
  EXPECT_NE(progress.find(" of 2.0 MB\""), std::string::npos) << progress;
  EXPECT_NE(progress.find(R"("name":"back_img23")"), std::string::npos);
  // Nothing of the archive stays: no file, no folder, the package not installed.
  EXPECT_TRUE(fs::is_empty(folders.temp()));
  EXPECT_FALSE(fs::exists(folders.documents() / "sea_index"));
  px::Files files({PONDRIX_DEMO_PACKAGES, folders.documents(), folders.temp()});
  EXPECT_NE(package_install_mark(files, "sea"), 1);
}

}  // namespace
}  // namespace pondrix::test
