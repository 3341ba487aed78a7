// Every picture, sound and music name the screens ask for must exist under resources/:
// a missing picture is silently not drawn, so a typo would only show as an empty spot.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "store/builtin_package.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = PONDRIX_SOURCE_DIR;
const fs::path kResources = kSource / "resources";

// Folders whose code names resources; the package layout and the store name files
// of the documents directory instead.
const char* const kScreenFolders[] = {"app", "shell", "reading", "packages", "contest"};
const char* const kDocumentsFiles[] = {"package_layout.cpp", "package_layout.h"};

std::string read_file(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Literals {
  std::vector<std::string> names;    // "images/mute22.png"
  std::vector<std::string> folders;  // "splace_scrren_img/"
};

Literals literals_in(const std::string& text) {
  static const std::regex literal(R"re("([^"\\]*)")re");
  static const std::regex media(R"(^[A-Za-z0-9][^<>]*\.(png|jpg|mp3)$)");
  Literals out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), literal);
       it != std::sregex_iterator(); ++it) {
    std::string s = (*it)[1];
    if (std::regex_match(s, media)) out.names.push_back(s);
    if (!s.empty() && s.back() == '/' && s.find("://") == std::string::npos)
      out.folders.push_back(s);
  }
  return out;
}

bool is_documents_file(const fs::path& file) {
  for (const char* name : kDocumentsFiles)
    if (file.filename() == name) return true;
  return false;
}

// A name is found at the root of the resources or below a folder named in the same file.
bool resolves(const std::string& name, const std::vector<std::string>& folders) {
  if (fs::exists(kResources / name)) return true;
  for (const auto& folder : folders)
    if (fs::exists(kResources / (folder + name))) return true;
  return false;
}

}  // namespace

TEST(ResourceNames, EveryNameInTheScreensCodeExists) {
  std::set<std::string> missing;
  size_t checked = 0;
  for (const char* folder : kScreenFolders) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      const auto ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      if (is_documents_file(entry.path())) continue;
      Literals found = literals_in(read_file(entry.path()));
      // The built-in question folders hold the per-question names.
      for (const auto& question : pondrix::builtin_questions())
        found.folders.emplace_back(question.folder);
      for (const auto& name : found.names) {
        ++checked;
        if (!resolves(name, found.folders))
          missing.insert(entry.path().filename().string() + ": " + name);
      }
    }
  }
  EXPECT_GT(checked, 30u) << "the scan found too few names to mean anything";
  EXPECT_TRUE(missing.empty()) << [&] {
    std::string all;
    for (const auto& m : missing) all += "\n  " + m;
    return "missing resources:" + all;
  }();
}

TEST(ResourceNames, NumberedPicturesExist) {
  std::vector<std::string> missing;
  auto need = [&](const std::string& name) {
    if (!fs::exists(kResources / name)) missing.push_back(name);
  };
  for (int n = 1; n <= 11; ++n) need("Free Ch Img/Index Img/ch" + std::to_string(n) + ".png");
  for (int k = 1; k <= 12; ++k) need("splace_scrren_img/" + std::to_string(k) + ".png");
  for (const auto& question : pondrix::builtin_questions()) {
    const std::string folder(question.folder);
    for (const char* file : {"background.png", "home.png", "truth1.png", "pdx1.png"})
      need(folder + file);
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}
