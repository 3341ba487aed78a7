#include "reading/chapter_questions.h"

#include <algorithm>

#include "packages/package_layout.h"
#include "shell/db_load.h"
#include "store/builtin_package.h"

namespace pondrix {

std::vector<ChapterQuestion> builtin_chapter_questions() {
  std::vector<ChapterQuestion> questions;
  int number = 0;
  for (const BuiltinQuestion& builtin : builtin_questions()) {
    ++number;
    px::ImageSpec picture{px::Root::resources,
                          "Free Ch Img/Index Img/ch" + std::to_string(number) + ".png"};
    questions.push_back({number, std::string(builtin.caption), picture});
  }
  return questions;
}

std::vector<ChapterQuestion> downloaded_chapter_questions(App& app) {
  AppState& state = app.state;
  // `que` keeps entries of earlier packages beyond this one's; only index_count says
  // how many belong to it, so a read that fails must not leave an earlier count behind.
  state.index_count = 1;
  db_load(app.platform.files(), state).read_db_index();
  const size_t count =
      std::min(static_cast<size_t>(std::max(state.index_count - 1, 0)), state.que.size());
  const std::string name = package_name(state);
  std::vector<ChapterQuestion> questions;
  for (size_t k = 1; k <= count; ++k) {
    const int number = static_cast<int>(k);
    // A name that is not safe as a path part names no picture; its row still lists.
    px::ImageSpec picture{px::Root::documents, layout::index_picture(name, number).value_or("")};
    questions.push_back({number, state.que[k - 1], picture});
  }
  return questions;
}

}  // namespace pondrix
