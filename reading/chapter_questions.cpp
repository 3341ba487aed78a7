#include "reading/chapter_questions.h"

#include <algorithm>

#include "content/package_layout.h"
#include "store/builtin_package.h"

namespace pondrix {
namespace {

// Captions are read this many at a time at least: a page costs about as much as one row.
constexpr int kPageRows = 32;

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

}  // namespace

ChapterQuestions::ChapterQuestions(App& app)
    : app_(app),
      source_(package_source(app.state)),
      name_(package_name(app.state)),
      store_(app.platform.files(), app.state) {
  if (source_ == PackageSource::builtin) {
    questions_ = builtin_chapter_questions();
    all_read_ = true;
    return;
  }
  // `que` keeps entries of earlier packages beyond this one's; only index_count says how
  // many belong to it, so it must not keep an earlier package's count.
  app_.state.index_count = 1;
}

const ChapterQuestion* ChapterQuestions::question(int number) {
  if (number < 1) return nullptr;
  if (static_cast<size_t>(number) > questions_.size() && !all_read_) read_on(number);
  return static_cast<size_t>(number) <= questions_.size()
             ? &questions_[static_cast<size_t>(number - 1)]
             : nullptr;
}

// Reads the captions up to question `number` and a page beyond, into `que` as they come
// (entries 1 to m once the list has reached the end), `index_count` one past the last read.
void ChapterQuestions::read_on(int number) {
  const size_t wanted =
      static_cast<size_t>(std::max(number - static_cast<int>(questions_.size()), kPageRows));
  all_read_ = !store_.read_db_index(wanted);
  const TextList& que = app_.state.que;
  const size_t read = static_cast<size_t>(std::max(app_.state.index_count - 1, 0));
  for (size_t n = questions_.size() + 1; n <= std::min(read, que.size()); ++n) {
    const int number_n = static_cast<int>(n);
    // A name that is not safe as a path part names no picture; its row still lists.
    px::ImageSpec picture{px::Root::documents, layout::index_picture(name_, number_n).value_or("")};
    questions_.push_back({number_n, que[n - 1], picture});
  }
}

}  // namespace pondrix
