#pragma once
// The rows of the chapter index in reach of its list: those that show in its view and those
// a view above and below, made as the list scrolls to them and let go once it has scrolled
// past, so that a package of any length opens and scrolls at the cost of the few rows in
// reach. The rows in the list are always a run of whole rows in question order, each
// row's nodes together, as they would be were every row made.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/nodes.h"
#include "reading/chapter_questions.h"
#include "reading/chapter_row_layout.h"

namespace pondrix {

class ChapterRows {
 public:
  using Nodes = std::vector<std::shared_ptr<px::Node>>;
  // Makes the nodes of the row of `question`, in drawing order.
  using MakeRow = std::function<Nodes(const ChapterQuestion& question)>;

  ChapterRows(px::ScrollView& list, ChapterQuestions& questions, MakeRow make_row);

  // Makes the rows that have come into reach and lets go of those that have left it; the
  // list calls it as it scrolls.
  void follow_list();
  // The nodes of question `number`'s row while it is in reach, for a row whose look changes.
  const Nodes* row(int number) const;

 private:
  void add(int number, Nodes nodes);

  px::ScrollView& list_;
  ChapterQuestions& questions_;
  MakeRow make_row_;
  std::map<int, Nodes> rows_;  // by question number
};

}  // namespace pondrix
