#pragma once
// What the download scene's tests share: the "sea" package in the catalogue, the packages
// screen the download starts from, archives good, broken and hostile, and readings of the
// install marks.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/packages/packages_fixture.h"

namespace pondrix::test {

// The index CSV of two questions that good_index_archive() holds.
extern const std::string kIndexCsv;

// `padding`: bytes of a picture that does not compress, for an archive that takes a while
// to arrive over a slow line or to unpack.
std::string good_index_archive(size_t padding = 0);
std::string good_question_archive(int n, size_t padding = 0);
std::string read_bytes(const std::filesystem::path& file);
// Archives that arrive whole but do not unpack, or would write outside their folder.
std::string corrupt_archive(const std::string& good);
std::string climbing_archive();

enum class Stage { index, question };

inline void PrintTo(Stage stage, std::ostream* out) {
  *out << (stage == Stage::index ? "index archive" : "question archive");
}

class NewIndexTest : public PackagesTest {
 protected:
  NewIndexTest();

  px::Files& files() { return h.platform().files(); }

  // As the download scene leaves it after the index archive was installed: `questions`
  // questions, none fetched.
  void install_index_rows(int questions = 2);

  // As the packages screen and the chapter index switch here.
  void enter(Stage stage, const std::string& package = "sea", int question = 2);
  // As the chapter index's offer to fetch every question switches here.
  void enter_for_every_question();

  // No value when the row is gone, as it is when the database was replaced.
  std::optional<int64_t> index_mark();
  int64_t question_mark(int n);
  bool indicator();
  // Runs frames until the download scene has switched away, then says from which side the
  // next screen slides in ("none" when it did not switch within 20 s).
  std::string side_of_next_screen();

  // Everything below the harness's folder that lies outside the documents directory
  // and the temporary directory.
  std::vector<std::string> strays();
};

}  // namespace pondrix::test
