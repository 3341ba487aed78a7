#pragma once
// The questions a chapter index lists: for the built-in package its eleven questions with
// their resource pictures; for a downloaded package the captions stored for it, read a page
// at a time as the list reaches them, with the chapter-index pictures of its unpacked index
// folder. However long the package, the list reads only as far as it has been scrolled.

#include <string>
#include <vector>

#include "platform/nodes.h"
#include "reading/package_source.h"
#include "shell/app.h"
#include "shell/db_load.h"

namespace pondrix {

struct ChapterQuestion {
  int number = 0;  // N, from 1, the question's position in its package
  std::string caption;
  px::ImageSpec picture;  // an empty path when the picture cannot be named
};

class ChapterQuestions {
 public:
  // The questions of the package `blk_nm` names; the built-in package reads nothing from
  // the database.
  explicit ChapterQuestions(App& app);

  PackageSource source() const { return source_; }
  // Question `number` (from 1), read when first asked for; null past the last question
  // (also past a read that failed: the list ends where the reading did).
  const ChapterQuestion* question(int number);

 private:
  void read_on(int number);

  App& app_;
  PackageSource source_;
  std::string name_;
  db_load store_;  // reads on where it left off
  std::vector<ChapterQuestion> questions_;
  bool all_read_ = false;
};

}  // namespace pondrix
