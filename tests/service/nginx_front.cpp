/*
 * Turns the shipped nginx site into one that runs on loopback ports, and manages an nginx child
 * process that serves it. Building an NginxFront makes a certificate, renders the site and a main
 * configuration into the object's own folder, and hands that folder to the user nginx will run as.
 * check() and start() then build their command from those same files, differing only in the -t
 * flag. start() records the child in pid_ and polls until both ports answer; the destructor uses
 * pid_ to stop and reap it.
 */
#include "tests/service/nginx_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/service/author_folder_builder.h"
#include "tests/service/http_exchange.h"
#include "tests/service/tool_process.h"

extern char** environ;

namespace pondrix::content::test {
namespace {

namespace fs = std::filesystem;

// Replaces every occurrence; a line of the site the tests rely on that is gone must
// fail the test, not leave the production value in place.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("the site has no \"" + from + "\"");
  // The search resumes after the inserted text, so a replacement that contains the searched string
  // is not replaced again.
  for (; at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The upstream's server lines become one per given process, with the site's options.
void replace_upstream(std::string& text, const std::vector<std::string>& upstreams) {
  const std::regex server_line(R"(    server 127\.0\.0\.1:[0-9]+ ([^;\n]*);\n)");
  std::smatch first;
  if (!std::regex_search(text, first, server_line)) throw std::runtime_error("no upstream server");
  std::string lines;
  for (const std::string& upstream : upstreams) {
    lines += "    server " + upstream + " " + first[1].str() + ";\n";
  }
  // The match refers into text, so its capture and position must be read before text is
  // reassigned. The offset stays valid after the removal because nothing before the first match
  // changes.
  const size_t at = static_cast<size_t>(first.position(0));
  text = std::regex_replace(text, server_line, "");
  text.insert(at, lines);
}

std::string rendered_site(const SiteSettings& settings, const Certificate& certificate,
                          const fs::path& folder) {
  std::string site = deploy_file("nginx-site.conf");
  replace_upstream(site, settings.upstreams);
  replace_all(site, "    listen [::]:80;\n", "");
  replace_all(site, "    listen [::]:443 ssl http2;\n", "");
  replace_all(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(settings.http_port) + ";");
  replace_all(site, "listen 443 ssl http2;",
              "listen 127.0.0.1:" + std::to_string(settings.https_port) + " ssl http2;");
  replace_all(site, "/etc/ssl/certs/content.example.org.pem", certificate.certificate.string());
  replace_all(site, "/etc/ssl/private/content.example.org.key", certificate.key.string());
  replace_all(site, "/var/log/nginx/pondrix-content.access.log", (folder / "access.log").string());
  replace_all(site, "/var/lib/pondrix-content/main/files", settings.files_root.string());
  return site;
}

// What Debian's nginx.conf gives a site, with every path in the folder.
std::string main_config(const fs::path& folder) {
  const std::string f = folder.string();
  // With the daemon off, the spawned process stays nginx's master, so start() can notice its exit
  // and the destructor can signal it by pid_.
  std::string config = "daemon off;\nworker_processes 2;\npid " + f + "/nginx.pid;\n";
  config += "error_log " + f + "/error.log;\n";
  config += "events { worker_connections 512; }\nhttp {\n";
  // nginx creates these folders itself but not their parent, which the constructor makes.
  for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
    config += "  " + std::string(temp) + "_temp_path " + f + "/temp/" + temp + ";\n";
  }
  config += "  include " + f + "/site.conf;\n}\n";
  return config;
}

// A log that may not be there yet, for a message.
std::string text_of(const fs::path& file) {
  std::error_code error;
  return fs::exists(file, error) ? read_file(file) : std::string();
}

// nginx runs as the user who runs the tests; under root as "nobody", as an unprivileged
// web server reads the archives another user published.
std::vector<std::string> nginx_command(const fs::path& config, const fs::path& folder,
                                       bool check_only) {
  std::vector<std::string> args;
  // setpriv switches user and then executes the rest of the arguments in the same process, so the
  // pid is still nginx's.
  if (::geteuid() == 0) {
    args = {PONDRIX_SETPRIV, "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  }
  args.push_back(PONDRIX_NGINX);
  if (check_only) args.push_back("-t");
  // -e sends errors raised before the configuration is read to the same log that start() quotes
  // when it fails.
  for (const std::string& arg :
       {std::string("-c"), config.string(), std::string("-p"), folder.string(), std::string("-e"),
        (folder / "error.log").string()}) {
    args.push_back(arg);
  }
  return args;
}

// Must run after the last file is written, since it changes only what is in the folder at that
// moment. After one failed chown the others are skipped and the loop ends in the exception.
void give_to_nobody(const fs::path& folder) {
  if (::geteuid() != 0) return;
  bool given = ::chown(folder.c_str(), 65534, 65534) == 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    given = given && ::chown(entry.path().c_str(), 65534, 65534) == 0;
  }
  if (!given) throw std::runtime_error("cannot give " + folder.string() + " to nobody");
}

bool accepts(uint16_t port) {
  try {
    ::close(connect_loopback(port));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string deploy_file(const std::string& name) {
  const std::string text = read_file(fs::path(PONDRIX_DEPLOY_DIR) / name);
  if (text.empty()) throw std::runtime_error("no deploy file " + name);
  return text;
}

std::string loopback_upstream(uint16_t port) {
  return "127.0.0.1:" + std::to_string(port);
}

uint16_t free_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // Binding to port 0 lets the kernel choose, and getsockname writes the choice back into address.
  // A failed socket() also ends in the exception, as bind rejects its -1.
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(fd);
  if (!bound) throw std::runtime_error("no free loopback port");
  return ntohs(address.sin_port);
}

Certificate make_certificate(const fs::path& folder) {
  Certificate made{folder / "site.pem", folder / "site.key"};
  // -nodes leaves the key unencrypted, so nginx can load it without a passphrase; clients that
  // connect by IP check the address in subjectAltName.
  const ToolRun run = run_program(
      {PONDRIX_OPENSSL, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
       "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
       "-keyout", made.key.string(), "-out", made.certificate.string()});
  if (run.exit_code != 0) throw std::runtime_error("openssl: " + run.err);
  return made;
}

NginxFront::NginxFront(const SiteSettings& settings) : settings_(settings) {
  certificate_ = make_certificate(folder_.path());
  fs::create_directories(folder_ / "temp");
  write_file(folder_ / "site.conf", rendered_site(settings_, certificate_, folder_.path()));
  config_ = folder_ / "nginx.conf";
  write_file(config_, main_config(folder_.path()));
  give_to_nobody(folder_.path());
}

NginxFront::~NginxFront() {
  // Without this guard a pid_ of -1 would make kill signal every process the user may signal.
  // Waiting for the exit keeps nginx from outliving folder_, which is removed after this body.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::pair<int, std::string> NginxFront::check() const {
  const ToolRun run = run_program(nginx_command(config_, folder_.path(), true));
  return {run.exit_code, run.out + run.err};
}

void NginxFront::start() {
  const std::string out = (folder_ / "nginx.out").string();
  std::vector<std::string> args = nginx_command(config_, folder_.path(), false);
  std::vector<char*> argv;
  // These pointers refer into args, which must stay unchanged until the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start nginx");
  // Bounded: nginx is up within a fraction of a second or has failed.
  for (int attempt = 0; attempt < 200; ++attempt) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has been reaped here, so its pid may be reused and the destructor must not
      // signal it.
      pid_ = -1;
      throw std::runtime_error("nginx ended: " + text_of(out) + text_of(folder_ / "error.log"));
    }
    if (accepts(settings_.https_port) && accepts(settings_.http_port)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // After 200 tries with 50 ms pauses, about 10 seconds, pid_ stays set so that the destructor
  // still stops the child.
  throw std::runtime_error("nginx did not accept connections: " + text_of(folder_ / "error.log"));
}

std::string NginxFront::access_log() const {
  return text_of(folder_ / "access.log");
}

}  // namespace pondrix::content::test
