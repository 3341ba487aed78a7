#include "tests/app/pondrix_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pondrix::test {

namespace {

std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Single quotes keep every argument as one word; a quote inside is closed and escaped.
std::string quoted(const std::string& arg) {
  // For example, it's becomes 'it'\''s', which the shell joins back into one word.
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

PondrixProcess::PondrixProcess() {
  std::filesystem::create_directories(folder() / "documents");
  std::filesystem::create_directories(folder() / "temp");
}

ProcessResult PondrixProcess::run(const std::string& script,
                                  const std::vector<std::string>& extra) {
  auto script_file = folder_ / "script.txt";
  // The unnamed stream closes at the end of this statement, so the script is on disk before the
  // child starts.
  std::ofstream(script_file) << script;
  std::vector<std::string> args = {"--headless",
                                   "--script",
                                   script_file.string(),
                                   "--documents",
                                   (folder_ / "documents").string(),
                                   "--temp",
                                   (folder_ / "temp").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_args(args);
}

PondrixProcess::~PondrixProcess() {
  if (running_ > 0) stop();
}

std::string PondrixProcess::command(const std::vector<std::string>& args,
                                    const std::vector<std::string>& environment) const {
  // The user's own settings and documents are never the test's: the child's XDG folders
  // are in its scratch folder, unless the test names its own. env takes its options
  // (-u NAME) before any NAME=value.
  std::string options, assignments;
  for (const auto& entry : environment)
    (entry.starts_with("-") ? options : assignments) += " " + entry;
  std::string line = "env" + options;
  line += " " + quoted("XDG_CONFIG_HOME=" + (folder_ / "config").string());
  line += " " + quoted("XDG_DATA_HOME=" + (folder_ / "data").string());
  line += assignments + " " + quoted(PONDRIX_BINARY);
  for (const auto& arg : args) line += " " + quoted(arg);
  const auto out = folder_ / "stdout.txt", err = folder_ / "stderr.txt";
  return line + " </dev/null >" + quoted(out.string()) + " 2>" + quoted(err.string());
}

ProcessResult PondrixProcess::collect(int status) const {
  ProcessResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_all(folder_ / "stdout.txt");
  result.err = read_all(folder_ / "stderr.txt");
  return result;
}

ProcessResult PondrixProcess::run_args(const std::vector<std::string>& args,
                                       const std::vector<std::string>& environment) {
  return collect(std::system(command(args, environment).c_str()));
}

void PondrixProcess::start_args(const std::vector<std::string>& args,
                                const std::vector<std::string>& environment) {
  // The shell and env replace themselves with the app, so the child's id is the app's.
  const std::string line = "exec " + command(args, environment);
  running_ = ::fork();
  if (running_ == 0) {
    ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
}

ProcessResult PondrixProcess::stop() {
  int status = -1;
  if (running_ > 0) {
    ::kill(running_, SIGTERM);
    ::waitpid(running_, &status, 0);
  }
  running_ = -1;
  return collect(status);
}

}  // namespace pondrix::test
