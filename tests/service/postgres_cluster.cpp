#include "tests/service/postgres_cluster.h"

#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

#include "service/store/postgres_connection.h"

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUser = "pondrix";

// The server's programs; CMake finds the folder through pg_config.
fs::path program(const char* name) {
  return fs::path(PONDRIX_PG_BINDIR) / name;
}

// Runs a command as the cluster's owner, from the cluster's folder (whose path comes
// from mkdtemp, so it needs no quoting beyond what is given here).
void run_as_owner(const fs::path& root, const std::string& command) {
  const std::string owner =
      ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
  const std::string line = "cd '" + root.string() + "' && " + owner + command;
  if (std::system(line.c_str()) != 0) throw std::runtime_error("failed: " + line);
}

}  // namespace

PostgresCluster& PostgresCluster::shared() {
  static PostgresCluster cluster;
  return cluster;
}

PostgresCluster::PostgresCluster() {
  std::string pattern = (fs::temp_directory_path() / "pondrix-pg-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder");
  root_ = pattern;
  if (::geteuid() == 0 && ::chown(root_.c_str(), 65534, 65534) != 0) {
    throw std::runtime_error("cannot give " + root_.string() + " to nobody");
  }
  run_as_owner(root_, program("initdb").string() + " -D data -A trust -U " + kUser +
                          " -E UTF8 --locale=C --no-sync > initdb.log 2>&1");
  start();
}

void PostgresCluster::start() {
  // Small and quiet: a test cluster needs few connections and no listening port.
  run_as_owner(root_, program("pg_ctl").string() + " -D data -l server.log -w -t 60 -o \"-k '" +
                          root_.string() +
                          "' -c listen_addresses='' -c max_connections=200"
                          " -c shared_buffers=16MB\" start > pg_ctl.log 2>&1");
}

PostgresCluster::~PostgresCluster() {
  try {
    run_as_owner(root_, program("pg_ctl").string() + " -D data -m immediate stop > /dev/null 2>&1");
  } catch (const std::exception&) {
  }
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void PostgresCluster::restart() {
  stop();
  start();
}

void PostgresCluster::stop() {
  run_as_owner(root_, program("pg_ctl").string() + " -D data -m immediate stop > /dev/null 2>&1");
}

std::string PostgresCluster::uri(const std::string& database) const {
  return "postgresql:///" + database + "?host=" + root_.string() + "&user=" + kUser;
}

std::string PostgresCluster::new_database() {
  const std::string name = "contract_" + std::to_string(++databases_);
  PgConnection admin(uri("postgres"), 5000, false);
  admin.exec("CREATE DATABASE " + name);
  return uri(name);
}

void PostgresCluster::drop_database(const std::string& database_uri) {
  // The URI is "postgresql:///NAME?host=…": the name stands between the slashes and '?'.
  const size_t name_at = database_uri.find("///") + 3;
  const std::string name = database_uri.substr(name_at, database_uri.find('?') - name_at);
  PgConnection admin(uri("postgres"), 5000, false);
  admin.exec("DROP DATABASE " + name + " WITH (FORCE)");
}

}  // namespace pondrix::content::test
