// The files of service/deploy/ checked by the programs that will read them: nginx
// takes the site, systemd takes the unit, and the backup script's copies restore a
// deployment of either store that serves again.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>

#include "service/http/content_server.h"
#include "service/store/store_factory.h"
#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/https_client.h"
#include "tests/service/nginx_front.h"
#include "tests/service/postgres_cluster.h"
#include "tests/service/tool_process.h"
#include "tests/support/fault_server.h"
#include "tests/support/pump_until.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

ToolRun backup(const fs::path& data, const std::string& store, const fs::path& dest) {
  return run_program({(fs::path(PONDRIX_DEPLOY_DIR) / "pondrix-content-backup").string(),
                      data.string(), store, dest.string()});
}

// The backup's newest store copy of the given extension.
fs::path newest_copy(const fs::path& dest, const std::string& extension) {
  std::vector<fs::path> copies;
  for (const fs::directory_entry& entry : fs::directory_iterator(dest)) {
    if (entry.path().extension() == extension) copies.push_back(entry.path());
  }
  if (copies.empty()) throw std::runtime_error("no store copy in " + dest.string());
  return *std::max_element(copies.begin(), copies.end());
}

void publish(const fs::path& data, const fs::path& source, const std::string& name,
             const std::vector<std::string>& store = {}) {
  write_author_folder(source / name, folder_recipe(name));
  std::vector<std::string> args = {"add-package", "--data", data.string()};
  args.insert(args.end(), store.begin(), store.end());
  args.push_back((source / name).string());
  const ToolRun run = run_tool(args);
  if (run.exit_code != 0) throw std::runtime_error("not published: " + run.err);
}

ino_t inode_of(const fs::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(DeployKitTest, NginxAcceptsTheSite) {
  px::test::TempDir data;
  const NginxFront front(
      {free_loopback_port(),
       free_loopback_port(),
       {loopback_upstream(free_loopback_port()), loopback_upstream(free_loopback_port())},
       data / "files"});
  const auto [code, printed] = front.check();
  EXPECT_EQ(code, 0) << printed;
  EXPECT_NE(printed.find("test is successful"), std::string::npos) << printed;
}

// A kept connection that the process closes as idle just as nginx sends a request on it
// fails that request and leaves the process out for a while, so nginx must let go of
// its idle connections first.
TEST(DeployKitTest, TheSiteLetsGoOfIdleConnectionsBeforeTheProcessesDo) {
  const std::string site = deploy_file("nginx-site.conf");
  const std::regex upstream_keepalive(
      R"(upstream pondrix_content \{[^}]*\n    keepalive_timeout ([0-9]+)s;)");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(site, found, upstream_keepalive));
  // A process closes an idle connection at --timeout, or at --request-timeout when no
  // new request has come on it by then, whichever is first.
  const ServerConfig serve_defaults;
  EXPECT_LT(std::stoul(found[1].str()),
            std::min(serve_defaults.connection_timeout_s, serve_defaults.request_timeout_s));
}

// What nginx tells a process about the request, read where the process would be: the
// client's address appended to any X-Forwarded-For it sent (the service trusts it only
// from a proxy it is told of), the scheme, and no Connection header, so the
// connection to the process is kept for the next request.
TEST(DeployKitTest, NginxForwardsTheClientsAddressOnAKeptConnection) {
  px::test::TempDir data;
  px::test::FaultServer process;
  process.on("/get_block.php", px::test::FaultReply(200, "[]"));
  NginxFront front({free_loopback_port(),
                    free_loopback_port(),
                    {loopback_upstream(process.port())},
                    data / "files"});
  front.start();
  const struct {
    const char* sent;
    const char* forwarded;
  } cases[] = {
      {"", "127.0.0.1"},
      {"203.0.113.7", "203.0.113.7, 127.0.0.1"},
      {"198.51.100.2, 203.0.113.7", "198.51.100.2, 203.0.113.7, 127.0.0.1"},
  };
  for (const auto& c : cases) {
    process.clear_requests();
    const HttpReply reply =
        https_get(front.https_port(), front.certificate(), {"/get_block.php?id=", "", c.sent, ""});
    ASSERT_EQ(reply.status, 200) << c.sent;
    ASSERT_EQ(process.request_count(), 1u);
    const px::test::ReceivedRequest got = process.requests().front();
    EXPECT_EQ(got.header("X-Forwarded-For"), c.forwarded) << c.sent;
    EXPECT_EQ(got.header("X-Forwarded-Proto"), "https");
    EXPECT_FALSE(got.has_header("Connection")) << got.header("Connection");
  }
}

// A process that has counted an install names the archive in X-Accel-Redirect and sends
// no body; nginx's internal location sends the file from the data folder with the
// process's headers, and answers a Range itself. It reaches nothing but the archives.
TEST(DeployKitTest, TheInternalLocationSendsTheArchiveAProcessNames) {
  px::test::TempDir data;
  fs::permissions(data.path(), fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  const std::string bytes = png_picture(64, 64, "archive stand-in");
  fs::create_directories(data / "files/sea");
  write_file(data / "files/sea/sea_index.zip", bytes);
  write_file(data / "content.sqlite", "the store");
  fs::create_directories(data / "files/sky");
  fs::create_symlink(data / "files/sea/sea_index.zip", data / "files/sky/sky_index.zip");
  px::test::FaultServer process;
  const auto hand_over = [](const std::string& path) {
    return px::test::FaultReply(200)
        .header("X-Accel-Redirect", "/.archives/" + path)
        .header("Content-Type", "application/zip")
        .header("Cache-Control", "no-cache");
  };
  process.on("/sea/sea_index.zip", hand_over("sea/sea_index.zip"));
  process.on("/sky/sky_index.zip", hand_over("sky/sky_index.zip"));
  process.on("/up/up_index.zip", hand_over("../content.sqlite"));
  NginxFront front({free_loopback_port(),
                    free_loopback_port(),
                    {loopback_upstream(process.port())},
                    fs::canonical(data.path()) / "files"});
  front.start();

  HttpReply whole = https_get(front.https_port(), front.certificate(), "/sea/sea_index.zip");
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, bytes);
  EXPECT_EQ(whole.headers["content-type"], "application/zip");
  EXPECT_EQ(whole.headers["cache-control"], "no-cache");
  EXPECT_EQ(whole.headers.count("x-accel-redirect"), 0u);
  const HttpReply part = https_get(front.https_port(), front.certificate(),
                                   {"/sea/sea_index.zip", "", "", "bytes=8-23"});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, bytes.substr(8, 16));

  for (const char* target : {"/sky/sky_index.zip", "/up/up_index.zip"}) {
    const HttpReply refused = https_get(front.https_port(), front.certificate(), target);
    EXPECT_NE(refused.status, 200) << target;
    EXPECT_EQ(refused.body.find("the store"), std::string::npos) << target;
  }
}

// The unit as installed but for the program's path; its hardening is held to
// systemd's own exposure figure (0 is fully confined, 10 not at all). verify reads the
// man page the unit names, found where the package installs it.
TEST(DeployKitTest, TheUnitVerifiesAndIsConfined) {
  px::test::TempDir folder;
  std::string unit = deploy_file("pondrix-content@.service");
  const std::string program = "/usr/bin/pondrix-content";
  ASSERT_NE(unit.find(program), std::string::npos);
  unit.replace(unit.find(program), program.size(), PONDRIX_CONTENT_TOOL);
  const fs::path file = folder / "pondrix-content@main.service";
  write_file(file, unit);
  fs::create_directories(folder / "man/man1");
  fs::copy_file(fs::path(PONDRIX_DEPLOY_DIR) / "../man/pondrix-content.1.in",
                folder / "man/man1/pondrix-content.1");

  const ToolRun verified = run_program({"/usr/bin/env", "MANPATH=" + (folder / "man").string(),
                                        PONDRIX_SYSTEMD_ANALYZE, "verify", file.string()});
  EXPECT_EQ(verified.exit_code, 0) << verified.err;
  EXPECT_EQ(verified.err, "");
  const ToolRun security =
      run_program({PONDRIX_SYSTEMD_ANALYZE, "security", "--offline=yes", file.string()});
  std::smatch level;
  ASSERT_TRUE(std::regex_search(security.out, level,
                                std::regex(R"(Overall exposure level for \S+: ([0-9.]+))")))
      << security.out << security.err;
  EXPECT_LE(std::stod(level[1]), 2.0) << security.out;
}

// The log rotation as installed but for the folder and how the processes are told:
// logrotate moves the access log, the process (told by SIGHUP, as the unit's reload
// does) opens a new file, and nothing goes astray.
TEST(DeployKitTest, TheLogRotationMovesTheAccessLogAndTheProcessOpensANewOne) {
  const auto shows_up = [](const auto& check) { return px::test::pump_until(check, [] {}); };
  px::test::TempDir data, logs, folder;
  const fs::path log = logs / "access.log";
  ServingTool serving(
      {"serve", "--data", data.path().string(), "--port", "0", "--access-log-file", log.string()});
  ASSERT_NE(serving.port(), 0) << serving.first_line();
  EXPECT_EQ(http_get(serving.port(), "/get_block.php?id=").status, 200);
  ASSERT_TRUE(
      shows_up([&] { return read_file(log).find("route=get_block") != std::string::npos; }));

  std::string config = deploy_file("pondrix-content.logrotate");
  const std::string reload = "systemctl reload 'pondrix-content@*.service' >/dev/null 2>&1 || true";
  const std::string folder_name = "/var/log/pondrix-content/*.log {";
  ASSERT_NE(config.find(reload), std::string::npos);
  ASSERT_NE(config.find(folder_name), std::string::npos);
  config.replace(config.find(reload), reload.size(), "kill -HUP " + std::to_string(serving.pid()));
  config.replace(config.find(folder_name), folder_name.size(), (logs / "*.log {").string());
  write_file(folder / "pondrix-content", config);
  const ToolRun rotated =
      run_program({PONDRIX_LOGROTATE, "--force", "--state", (folder / "state").string(),
                   (folder / "pondrix-content").string()});
  EXPECT_EQ(rotated.exit_code, 0) << rotated.err;
  EXPECT_EQ(rotated.err.find("error"), std::string::npos) << rotated.err;

  const fs::path moved = logs / "access.log.1";  // compressed only at the next rotation
  EXPECT_NE(read_file(moved).find("route=get_block"), std::string::npos);
  ASSERT_TRUE(shows_up([&] { return fs::exists(log); })) << "no new file was opened";
  EXPECT_EQ(http_get(serving.port(), "/get_count_like_downloads.php").status, 200);
  EXPECT_TRUE(shows_up([&] {
    return read_file(log).find("route=get_counters") != std::string::npos;
  })) << read_file(log);
  EXPECT_EQ(read_file(moved).find("route=get_counters"), std::string::npos);
  EXPECT_EQ(serving.stop(SIGTERM), 0);
}

// Backed up while serving, a second time after another publication (only the new
// archives are copied), then put into a fresh data folder: it serves what was there.
TEST(DeployKitTest, ASqliteBackupRestoresAServingDataFolder) {
  px::test::TempDir data, source, dest, restored;
  publish(data.path(), source.path(), "sea");
  const std::string store = "sqlite:" + (data / "content.sqlite").string();
  {
    ServingTool serving({"serve", "--data", data.str(), "--port", "0"});
    const uint16_t port = serving.port();
    ASSERT_NE(port, 0) << serving.first_line();
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(http_get(port, "/update_likes.php?block_nm=sea").status, 200);

    const ToolRun first = backup(data.path(), store, dest.path());
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_NE(first.out.find("archives: 2 new"), std::string::npos) << first.out;
    const ino_t copied = inode_of(dest / "files/sea/sea_index.zip");
    ASSERT_NE(copied, 0u);
    publish(data.path(), source.path(), "sky");
    const ToolRun second = backup(data.path(), store, dest.path());
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_NE(second.out.find("archives: 2 new"), std::string::npos) << second.out;
    EXPECT_EQ(inode_of(dest / "files/sea/sea_index.zip"), copied)
        << "a backed-up archive was copied again";
  }

  fs::copy(newest_copy(dest.path(), ".sqlite"), restored / "content.sqlite");
  fs::copy(dest / "files", restored / "files", fs::copy_options::recursive);
  ServingTool serving({"serve", "--data", restored.str(), "--port", "0"});
  const uint16_t port = serving.port();
  ASSERT_NE(port, 0) << serving.first_line();
  const std::string catalogue = http_get(port, "/get_block.php?id=").body;
  EXPECT_NE(catalogue.find("\"name\":\"sky\""), std::string::npos) << catalogue.substr(0, 300);
  EXPECT_NE(catalogue.find("\"like\":\"3\""), std::string::npos);
  const HttpReply index = http_get(port, "/sea/sea_index.zip");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.body, read_file(data / "files/sea/sea_index.zip"));
}

// A package updated between two backups: the second copies the new version's
// archives over the first's, and a restore serves the new version.
TEST(DeployKitTest, ABackupAfterAnUpdateHoldsTheNewVersion) {
  px::test::TempDir data, source, dest;
  publish(data.path(), source.path(), "sea");
  const std::string store = "sqlite:" + (data / "content.sqlite").string();
  ASSERT_EQ(backup(data.path(), store, dest.path()).exit_code, 0);
  write_file(source / "sea/q1/question.txt", "Why is the sea so salty?\n");
  write_file(source / "sea/q1/truth.jpg", jpeg_picture(768, 5000, "rewritten"));
  const ToolRun updated =
      run_tool({"update-package", "--data", data.str(), (source / "sea").string()});
  ASSERT_EQ(updated.exit_code, 0) << updated.err;
  const ToolRun again = backup(data.path(), store, dest.path());
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find("archives: 2 new or changed"), std::string::npos) << again.out;
  for (const char* archive : {"sea_index.zip", "sea_pdx1.zip"}) {
    EXPECT_TRUE(read_file(dest / "files/sea" / archive) == read_file(data / "files/sea" / archive))
        << archive;
  }
}

TEST(DeployKitTest, APostgresBackupRestoresIntoAnEmptyDatabase) {
  PostgresCluster& cluster = PostgresCluster::shared();
  px::test::TempDir data, source, dest;
  const std::string uri = cluster.new_database();
  publish(data.path(), source.path(), "sea", {"--store", uri});
  const std::unique_ptr<ContentStore> live = open_store({StoreKind::kPostgres, uri});
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(live->add_like("sea"));
  ASSERT_TRUE(live->add_download("sea"));

  const ToolRun made = backup(data.path(), uri, dest.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_TRUE(fs::exists(dest / "files/sea/sea_index.zip"));
  const std::string target = cluster.new_database();
  const ToolRun restored =
      run_program({(fs::path(PONDRIX_PG_BINDIR) / "pg_restore").string(), "--no-owner",
                   "--dbname=" + target, newest_copy(dest.path(), ".dump").string()});
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  const std::vector<CounterRecord> counters =
      open_store({StoreKind::kPostgres, target})->counters();
  ASSERT_EQ(counters.size(), 1u);
  EXPECT_EQ(counters.front().name, "sea");
  EXPECT_EQ(counters.front().likes, 2);
  EXPECT_EQ(counters.front().downloads, 1);
}

}  // namespace
}  // namespace pondrix::content::test
