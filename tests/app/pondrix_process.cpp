/*
 * Builds one shell command line per run, hands it to std::system and waits for the child to end.
 * Stdout and stderr go to files in the temporary folder and are read back into the result. The
 * documents and temp folders last as long as the object, so later runs see what earlier ones
 * stored, while the script and output files are overwritten.
 */
#include "tests/app/pondrix_process.h"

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

ProcessResult PondrixProcess::run_args(const std::vector<std::string>& args,
                                       const std::vector<std::string>& environment) {
  std::string command = "env";
  // Entries go in unquoted so that "-u NAME" splits into two words for env. Put those before any
  // NAME=value, where env stops reading options.
  for (const auto& entry : environment) command += " " + entry;
  command += " " + quoted(PONDRIX_BINARY);
  for (const auto& arg : args) command += " " + quoted(arg);
  auto out = folder_ / "stdout.txt", err = folder_ / "stderr.txt";
  command += " </dev/null >" + quoted(out.string()) + " 2>" + quoted(err.string());
  int status = std::system(command.c_str());
  ProcessResult result;
  // A failed std::system call also gives -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_all(out);
  result.err = read_all(err);
  return result;
}

}  // namespace pondrix::test
