#pragma once
// The real content service, `pondrix-content`, run by a fault test that needs to stop it
// the hard way and bring it back: it publishes authors' folders into a data folder,
// serves that folder on 127.0.0.1, can be killed with SIGKILL and started again on the
// same port, so that the app's settings stay valid across the outage.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace pondrix::faults {

// `add-package` of `source` into `data`; its exit code.
int publish_package(const std::filesystem::path& data, const std::filesystem::path& source);

class ServiceProcess {
 public:
  explicit ServiceProcess(std::filesystem::path data) : data_(std::move(data)) {}
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // Serves the data folder; the first start takes a port the system picks, a restart
  // asks for the same one. False when the service did not report that it listens.
  bool start();
  // SIGKILL, then waited for: true when the signal is what ended it.
  bool kill_hard();
  bool running() const { return pid_ > 0; }

  // The base URL, ending in "/"; empty before the first start.
  const std::string& url() const { return url_; }

 private:
  std::filesystem::path data_;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
  std::string url_;
};

}  // namespace pondrix::faults
