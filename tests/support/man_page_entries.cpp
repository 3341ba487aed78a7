#include "tests/support/man_page_entries.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace px::test {
namespace {

const std::regex& long_option() {
  static const std::regex pattern("--[a-z][a-z0-9-]*");
  return pattern;
}

void add_options(const std::string& text, std::set<std::string>& options) {
  for (auto it = std::sregex_iterator(text.begin(), text.end(), long_option());
       it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
  }
}

// A roff line as it reads: "\-" a hyphen, font changes and quotes gone.
std::string plain(std::string line) {
  line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
  line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
  return std::regex_replace(line, std::regex("\""), "");
}

std::string request_argument(const std::string& line, const std::string& request) {
  std::string rest = line.substr(request.size());
  rest.erase(0, rest.find_first_not_of(' '));
  return plain(rest);
}

}  // namespace

std::set<std::string> options_in_help(const std::string& help) {
  std::set<std::string> options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Usage:")) {
      add_options(line, options);
    } else if (line.starts_with("  -")) {
      // The name and its value end where the meaning begins, two spaces on.
      add_options(line.substr(0, line.find("  ", 2)), options);
    }
  }
  return options;
}

std::set<std::string> commands_in_help(const std::string& help) {
  std::set<std::string> commands;
  std::istringstream lines(help);
  bool in_block = false;
  const std::regex command_line("  ([a-z][a-z-]*)( .*)?");
  for (std::string line; std::getline(lines, line);) {
    if (line == "Commands:") {
      in_block = true;
    } else if (line.empty()) {
      in_block = false;
    } else if (std::smatch found; in_block && std::regex_match(line, found, command_line)) {
      commands.insert(found[1].str());
    }
  }
  return commands;
}

ManPage read_man_page(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  ManPage page;
  std::string subsection;
  bool tag_next = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH ")) {
      page.sections.push_back(request_argument(line, ".SH"));
      subsection.clear();
    } else if (line.starts_with(".SS ")) {
      subsection = request_argument(line, ".SS");
      page.subsections.push_back(subsection);
      page.entries[subsection];
    } else if (line == ".TP") {
      tag_next = true;
    } else if (tag_next) {
      add_options(plain(line), page.entries[subsection]);
      tag_next = false;
    }
  }
  return page;
}

}  // namespace px::test
