#pragma once
// The deploy kit's nginx site as the tests run it: the shipped file with its
// machine-specific lines (listen addresses, certificate, upstream processes, data
// folder, log) put to a temporary folder and loopback ports, run by Debian's nginx
// without privileges (as "nobody" under root): pid, logs and temporary files in that
// folder. The data folder must be readable by that user, as by nginx's in production.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace pondrix::content::test {

// A file of the deploy kit (service/deploy/NAME) as it is in the checkout.
std::string deploy_file(const std::string& name);

// A loopback port that was free a moment ago, for a server that cannot be given 0.
uint16_t free_loopback_port();
// A process on that loopback port, as the site's server line names it.
std::string loopback_upstream(uint16_t port);

struct SiteSettings {
  uint16_t http_port = 0;
  uint16_t https_port = 0;
  // Where the processes listen, as nginx's server lines name them: "127.0.0.1:8101",
  // "unix:/run/pondrix-content/8101.sock".
  std::vector<std::string> upstreams;
  std::filesystem::path files_root;  // the data folder's archives
};

// A self-signed certificate for 127.0.0.1, made with openssl.
struct Certificate {
  std::filesystem::path certificate;
  std::filesystem::path key;
};
Certificate make_certificate(const std::filesystem::path& folder);

class NginxFront {
 public:
  // Writes the site and a main configuration around it into a folder of its own.
  explicit NginxFront(const SiteSettings& settings);
  ~NginxFront();
  NginxFront(const NginxFront&) = delete;
  NginxFront& operator=(const NginxFront&) = delete;

  // nginx -t on the configuration: the exit status and what it printed.
  std::pair<int, std::string> check() const;
  // Starts nginx in the foreground as a child; returns once it accepts connections.
  void start();

  const std::filesystem::path& certificate() const { return certificate_.certificate; }
  // nginx's access log of the site, which names the process that answered each request.
  std::string access_log() const;
  uint16_t https_port() const { return settings_.https_port; }
  uint16_t http_port() const { return settings_.http_port; }

 private:
  SiteSettings settings_;
  px::test::TempDir folder_;
  Certificate certificate_;
  std::filesystem::path config_;
  pid_t pid_ = -1;
};

}  // namespace pondrix::content::test
