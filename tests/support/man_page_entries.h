#pragma once
// What a program's --help lists and what its man page documents, read side by side so
// that a test can hold the two to each other: an option added to --help and not to the
// page (or left in the page after it went) shows as a difference.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace px::test {

// The long options of a --help text: those of its "Usage:" line and those its option
// lines ("  --name VALUE   meaning") begin with.
std::set<std::string> options_in_help(const std::string& help);

// The commands an overview --help lists in its "Commands:" block ("  name ...").
std::set<std::string> commands_in_help(const std::string& help);

struct ManPage {
  std::vector<std::string> sections;  // the .SH titles, in order
  // The long options of the .TP entries, by the .SS subsection they stand in ("" for
  // entries before the first subsection of their section).
  std::map<std::string, std::set<std::string>> entries;
  std::vector<std::string> subsections;  // the .SS titles, in order
};

ManPage read_man_page(const std::filesystem::path& file);

}  // namespace px::test
