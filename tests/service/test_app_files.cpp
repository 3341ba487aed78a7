// The browser app at /app/: the page, its script, WebAssembly, data and resources with
// their types, the compressed copies for browsers that take them, cache headers that keep
// hashed names and never the page, and nothing outside the app folder.

#include "service/http/app_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"
#include "tests/service/tool_process.h"
#include "tests/support/temp_dir.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

// The 16 hexadecimal digits between the dots are what sets this name apart from pondrix.js: the
// tests expect long caching for such names and a check on each visit for the others.
constexpr const char* kWasm = "pondrix.0123456789abcdef.wasm";
// Planted in files that must stay out of reach and then searched for in the replies, so that a
// leak shows even in the body of an error.
constexpr const char* kSecret = "secret outside the app folder";

// Writes the target into the request line as given, so dots, doubled slashes and percent escapes
// reach the service unchanged. An empty accept_encoding leaves the header out altogether, which is
// not the same as sending it empty.
HttpReply get(uint16_t port, const std::string& target, const std::string& accept_encoding = "") {
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  if (!accept_encoding.empty()) request += "Accept-Encoding: " + accept_encoding + "\r\n";
  const auto replies = parse_replies(test::exchange(port, request + "\r\n").received);
  // With no reply at all a default HttpReply is returned, since front() on an empty list is
  // undefined; the caller's status check then reports the failure.
  return replies.empty() ? HttpReply{} : replies.front();
}

// A missing header reads as an empty string, so comparing with "" checks that it is absent. Names
// are looked up in lower case.
std::string header(const HttpReply& reply, const std::string& name) {
  auto it = reply.headers.find(name);
  return it == reply.headers.end() ? "" : it->second;
}

// Members are built before the constructor's body runs, so the service is set up on a still empty
// folder and the files are written afterwards. The tests thus also rely on files being found that
// were not there at the start.
class AppFilesTest : public ::testing::Test {
 protected:
  AppFilesTest() {
    write_file(app.path() / "index.html", "<!doctype html><title>Pondrix</title>");
    write_file(app.path() / kWasm, "raw wasm");
    // Not real gzip data: the two copies merely differ in wording, so the body tells which file
    // was sent. The tests read it without unpacking.
    write_file(app.path() / (std::string(kWasm) + ".gz"), "gzip wasm");
    write_file(app.path() / "pondrix.js", "var Module;");
    // Lies directly in the app folder but has an extension that is not served; NothingElseIsServed
    // asks for it.
    write_file(app.path() / "notes.md", "not a file of the app");
  }

  // The folder must be declared before the service, whose initializer uses its path. Destruction
  // runs the other way, so the service is gone before its folder is removed.
  px::test::TempDir app;
  px::test::TempDir outside;
  RunningService service{test_server_config(), {}, app.path()};
};

TEST_F(AppFilesTest, PageIsServedAsHtmlAndNeverKept) {
  for (const char* target : {"/app/", "/app/index.html"}) {
    const HttpReply reply = get(service.port(), target, "gzip");
    EXPECT_EQ(reply.status, 200) << target;
    EXPECT_EQ(header(reply, "content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(header(reply, "cache-control"), "no-cache");
    EXPECT_EQ(reply.body, "<!doctype html><title>Pondrix</title>");
  }
}

TEST_F(AppFilesTest, FolderWithoutSlashIsRedirectedToThePage) {
  const HttpReply reply = get(service.port(), "/app");
  EXPECT_EQ(reply.status, 301);
  // The relative target resolves against the request's own path: /app leads to /app/, and behind a
  // proxy that serves it as /x/app it leads to /x/app/. The closing slash matters because relative
  // names in the page resolve below it.
  EXPECT_EQ(header(reply, "location"), "app/");
}

TEST_F(AppFilesTest, HashedWasmGoesCompressedWhenAcceptedAndIsKeptLong) {
  // gzip stands second and with a weight, so looking for a header that equals "gzip" would not be
  // enough.
  const HttpReply gzip = get(service.port(), std::string("/app/") + kWasm, "br, gzip;q=0.8");
  EXPECT_EQ(gzip.status, 200);
  EXPECT_EQ(header(gzip, "content-type"), "application/wasm");
  EXPECT_EQ(header(gzip, "content-encoding"), "gzip");
  // Tells caches between the service and the browser that the body depends on this request header;
  // without it a stored gzip copy could go to a client that cannot read it.
  EXPECT_EQ(header(gzip, "vary"), "Accept-Encoding");
  // 31536000 seconds are 365 days. This suits a hashed name, since new content gets a new name.
  EXPECT_EQ(header(gzip, "cache-control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(gzip.body, "gzip wasm");

  // Four ways of not getting gzip: no header, just identity, gzip refused by a weight of 0, and an
  // encoding for which the folder holds no copy.
  for (const char* encodings : {"", "identity", "gzip;q=0", "br"}) {
    const HttpReply raw = get(service.port(), std::string("/app/") + kWasm, encodings);
    EXPECT_EQ(raw.status, 200) << encodings;
    EXPECT_EQ(header(raw, "content-encoding"), "") << encodings;
    EXPECT_EQ(raw.body, "raw wasm") << encodings;
  }
}

// The resources the page fetches after the first frame, beside it under hashed names.
TEST_F(AppFilesTest, HashedResourcesGoWithTheirTypesAndAreKeptLong) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"res.0123456789abcdef.png", "image/png"},
      {"res.0123456789abcdef.jpg", "image/jpeg"},
      {"res.0123456789abcdef.mp3", "audio/mpeg"},
      {"res.0123456789abcdef.txt", "text/plain; charset=utf-8"},
  };
  for (const auto& c : cases) {
    // The expected type doubles as the file's content, so each body is distinct and can be
    // compared with the same field.
    write_file(app.path() / c.name, c.type);
    const HttpReply reply = get(service.port(), std::string("/app/") + c.name, "gzip");
    EXPECT_EQ(reply.status, 200) << c.name;
    EXPECT_EQ(header(reply, "content-type"), c.type) << c.name;
    EXPECT_EQ(header(reply, "content-encoding"), "") << c.name;  // compressed already
    EXPECT_EQ(header(reply, "cache-control"), "public, max-age=31536000, immutable") << c.name;
    EXPECT_EQ(reply.body, c.type) << c.name;
  }
}

// The site as its build makes it: every resource that scripts/web/resource_files.py puts
// beside the page for the browser to fetch (the pictures, sounds and narration past the first
// frame, from the checkout's resources) is served with a type of its own.
TEST(AppSiteResources, EveryResourceTheSiteListsIsServed) {
  px::test::TempDir site;
  constexpr std::string_view kListed = "var PONDRIX_RESOURCES = ";
  constexpr std::string_view kResourcePath = "/resources/";
  // The page starts with an empty table, which the script fills in place; the test then reads the
  // list back from the page.
  write_file(site.path() / "index.html",
             std::string("<script>") + std::string(kListed) + "{};</script>");
  const ToolRun made =
      run_program({PONDRIX_PYTHON, PONDRIX_RESOURCE_FILES_SCRIPT, PONDRIX_RESOURCES_DIR,
                   PONDRIX_FIRST_FRAME_LIST, site.path().string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string page = read_file(site.path() / "index.html");
  // The JSON lies between the assignment and the closing tag. If the page still begins as written
  // above, the assignment starts at 8, after <script>, and is 24 characters long, so the JSON
  // starts at 32.
  const size_t from = page.find(kListed) + kListed.size();
  const auto listed = nlohmann::json::parse(page.substr(from, page.find(";</script>") - from));
  // An empty or nearly empty list would let the loop below pass without checking much.
  ASSERT_GT(listed.size(), 100u);

  RunningService service{test_server_config(), {}, site.path()};
  std::set<std::string> extensions;
  for (const auto& [resource, entry] : listed.items()) {
    // Each key is the resource's path and the first element of its value is the name it has beside
    // the page.
    const std::string name = entry.at(0).get<std::string>();
    extensions.insert(name.substr(name.rfind('.') + 1));
    const HttpReply reply = get(service.port(), "/app/" + name);
    EXPECT_EQ(reply.status, 200) << resource << " as " << name;
    // The generic type would mean that the service has no type for this extension, as when a new
    // kind of resource is added to the site but not to the service.
    EXPECT_NE(header(reply, "content-type"), "application/octet-stream") << resource;
    // Cutting the 11 characters of "/resources/" leaves a relative path. With its leading slash
    // kept, the path would count as absolute and operator/ would drop the source folder.
    EXPECT_EQ(reply.body,
              read_file(fs::path(PONDRIX_RESOURCES_DIR) / resource.substr(kResourcePath.size())))
        << resource;
  }
  // The narration's timing files go beside their sounds.
  EXPECT_TRUE(extensions.contains("txt")) << "no timing file listed";
  EXPECT_TRUE(extensions.contains("mp3")) << "no sound listed";
}

// The script's content can change under the same name, so a long lifetime would leave browsers
// running an old one.
TEST_F(AppFilesTest, UnhashedScriptIsCheckedOnEveryVisit) {
  const HttpReply reply = get(service.port(), "/app/pondrix.js", "gzip");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(header(reply, "content-type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(header(reply, "content-encoding"), "");  // no compressed copy
  EXPECT_EQ(header(reply, "cache-control"), "no-cache");
}

// What lets the app be installed and run offline: the manifest and the service worker
// keep fixed names, so the browser checks them on every visit.
TEST_F(AppFilesTest, ManifestAndServiceWorkerAreCheckedOnEveryVisit) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"manifest.json", "application/json"},
      {"sw.js", "text/javascript; charset=utf-8"},
  };
  for (const auto& c : cases) {
    write_file(app.path() / c.name, c.name);
    const HttpReply reply = get(service.port(), std::string("/app/") + c.name);
    EXPECT_EQ(reply.status, 200) << c.name;
    EXPECT_EQ(header(reply, "content-type"), c.type) << c.name;
    EXPECT_EQ(header(reply, "cache-control"), "no-cache") << c.name;
    EXPECT_EQ(reply.body, c.name);
  }
}

TEST_F(AppFilesTest, NothingElseIsServed) {
  write_file(outside.path() / "secret.js", kSecret);
  fs::create_symlink(outside.path() / "secret.js", app.path() / "link.js");
  // This file is truly inside the app folder, unlike the link's target, and is still refused:
  // files in subfolders are not served.
  fs::create_directories(app.path() / "sub");
  write_file(app.path() / "sub" / "inner.js", kSecret);
  write_file(app.path() / ".hidden.js", kSecret);
  // Besides the planted files, the targets try to climb out with plain and encoded dots or an
  // encoded slash, cut the name with a zero byte, and add extra slashes.
  for (const char* target :
       {"/app/link.js", "/app/sub/inner.js", "/app/.hidden.js", "/app/notes.md",
        "/app/../content.sqlite", "/app/%2e%2e/content.sqlite", "/app/..%2fcontent.sqlite",
        "/app/pondrix.js%00.html", "/app//etc/passwd", "/app/pondrix.js/"}) {
    const HttpReply reply = get(service.port(), target);
    // Any 4xx will do, since the ways of refusing may differ; a 5xx would mean the service
    // stumbled over the request instead of turning it down.
    EXPECT_GE(reply.status, 400) << target;
    EXPECT_LT(reply.status, 500) << target;
    EXPECT_EQ(reply.body.find(kSecret), std::string::npos) << target;
    // Every SQLite database file begins with these words, so they reveal the catalogue file if one
    // of the climbing paths reached it.
    EXPECT_EQ(reply.body.find("SQLite format 3"), std::string::npos) << target;
  }
}

// The package's archives share the /app/ prefix with the browser app. The archive name must still
// reach the archive route, which the zip type and the counted download confirm.
TEST_F(AppFilesTest, PackageNamedAppKeepsItsArchives) {
  service.publish(folder_recipe("app"));
  const HttpReply reply = get(service.port(), "/app/app_index.zip");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(header(reply, "content-type"), "application/zip");
  EXPECT_EQ(service.downloads_of("app"), 1);
}

TEST(AppFilesOff, WithoutAnAppFolderThereIsNoApp) {
  // Built without the app path that the fixture passes, so even the page's own address is not
  // found.
  RunningService service;
  EXPECT_EQ(get(service.port(), "/app/").status, 404);
}

}  // namespace
}  // namespace pondrix::content::test
