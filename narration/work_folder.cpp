/*
 * Ties the files of one run to the lifetime of a temporary folder, and turns a failed file
 * operation or helper program into an exception, so a caller can write inputs, run steps and read
 * results in sequence without checking each one.
 */
#include "narration/work_folder.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "narration/child_program.h"

namespace pondrix::narration {
namespace {

namespace fs = std::filesystem;

// Handed to run_program for each step separately, not shared by a whole run.
constexpr std::chrono::seconds kProgramLimit{300};

}  // namespace

WorkFolder::WorkFolder(const std::string& purpose) {
  std::string pattern = (fs::temp_directory_path() / ("pondrix-" + purpose + "-XXXXXX")).string();
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name only after this
  // call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a work folder");
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  // With an error code, a failed removal is dropped rather than thrown out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void write_file(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.filename().string());
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A program may exit with 0 yet leave no output; that shows up here.
  if (!in) throw std::runtime_error("no " + file.filename().string() + " was made");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void run_step(const std::vector<std::string>& argv, const fs::path& folder,
              const std::string& what) {
  const ProgramRun done = run_program(argv, folder, kProgramLimit);
  // The messages are the program's own; argv[0] is cut to its file name for the error.
  if (done.exit_code != 0) {
    throw std::runtime_error(what + " failed (" + fs::path(argv[0]).filename().string() +
                             "): " + done.messages);
  }
}

}  // namespace pondrix::narration
