#pragma once
// Runs a helper program (the speech synthesiser, sox, lame) as a child process with an argument
// vector: no shell ever sees a word of the text, which reaches the programs only in files.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondrix::narration {

struct ProgramRun {
  int exit_code = -1;    // -1 when it could not start, was killed or did not exit normally
  std::string messages;  // what it wrote to its standard error, cut short
};

// The program's path in one of PATH's folders, or nullopt.
std::optional<std::filesystem::path> find_program(std::string_view name);

// Runs argv[0] (a path) with the folder as its working folder, standard input from /dev/null
// and its output into that folder; a program still running after the limit is killed. It
// gets this process's environment and `settings` ("NAME=value") besides.
ProgramRun run_program(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                       std::chrono::seconds limit, const std::vector<std::string>& settings = {});

}  // namespace pondrix::narration
