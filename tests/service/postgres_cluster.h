#pragma once
// A throwaway PostgreSQL cluster for the tests: initdb and pg_ctl in a fresh temporary
// folder, reached only through a Unix socket in that folder (no TCP port is opened).
// The server refuses to run as root, so under root (as in CI) the cluster belongs to
// the unprivileged user "nobody". One cluster serves a whole test process; each test
// takes a database of its own.

#include <filesystem>
#include <string>

namespace pondrix::content::test {

class PostgresCluster {
 public:
  // Started on first use, stopped when the test process ends. Throws when it cannot
  // be started (the server is part of the project's packages: no test skips it).
  static PostgresCluster& shared();

  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // A connection URI of a fresh, empty database.
  std::string new_database();
  // The URI of a database by name (the server's own "postgres" is always there).
  std::string uri(const std::string& database) const;
  // Drops the database of a URI from new_database, closing its connections: the store
  // of a running service goes away under it.
  void drop_database(const std::string& database_uri);

  // Stops the server as a crash would, and starts it again on the same files.
  void restart();
  // The two halves of restart(), for a test that works while the server is down; it
  // must start it again for the tests after it.
  void stop();
  void start();

 private:
  PostgresCluster();

  std::filesystem::path root_;
  int databases_ = 0;
};

}  // namespace pondrix::content::test
