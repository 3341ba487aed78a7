#include "reading/chapter_rows.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pondrix {
namespace {

// How far from the view a row is still made: a whole view above and below it, so that a
// drag of up to a view's height never shows the list's empty room.
float reach(const px::ScrollView& list) {
  return list.height;
}

// Where a row's parts lie, top to bottom, in list units (its picture when it has a size).
struct Span {
  float top, bottom;
};

Span span_of(const ChapterRowLayout& layout) {
  Span span{layout.centre.y - kRowBackgroundSize.h / 2, layout.centre.y + kRowBackgroundSize.h / 2};
  span.top = std::min(span.top, layout.caption_centre.y - layout.caption_size.h / 2);
  span.bottom = std::max(span.bottom, layout.caption_centre.y + layout.caption_size.h / 2);
  span.top = std::min(span.top, layout.picture_centre.y - layout.picture_size.h / 2);
  span.bottom = std::max(span.bottom, layout.picture_centre.y + layout.picture_size.h / 2);
  return span;
}

}  // namespace

ChapterRows::ChapterRows(px::ScrollView& list, ChapterQuestions& questions, MakeRow make_row)
    : list_(list), questions_(questions), make_row_(std::move(make_row)) {}

void ChapterRows::follow_list() {
  const float top = list_.scroll_y() - reach(list_);
  const float bottom = list_.scroll_y() + list_.height + reach(list_);
  const PackageSource source = questions_.source();
  auto in_reach = [&](int number) {
    const Span span = span_of(chapter_row_layout(source, number));
    return span.bottom > top && span.top < bottom;
  };
  // Rows sit kRowPitch apart: the first in reach lies about where the reach begins.
  const Span first_row = span_of(chapter_row_layout(source, 1));
  int first = std::max(1, static_cast<int>(std::floor((top - first_row.bottom) / kRowPitch)) + 1);
  while (first > 1 && in_reach(first - 1)) --first;
  while (questions_.question(first) && !in_reach(first)) ++first;

  std::map<int, Nodes> kept;
  for (auto& [number, nodes] : rows_) {
    if (number >= first && in_reach(number)) {
      kept.emplace(number, std::move(nodes));
    } else {
      for (const auto& node : nodes) node->remove_self();
    }
  }
  rows_ = std::move(kept);
  for (int number = first; in_reach(number); ++number) {
    const ChapterQuestion* question = questions_.question(number);
    if (!question) break;
    if (!rows_.count(number)) add(number, make_row_(*question));
  }
}

const ChapterRows::Nodes* ChapterRows::row(int number) const {
  const auto it = rows_.find(number);
  return it == rows_.end() ? nullptr : &it->second;
}

// Among the rows in the list, in question order.
void ChapterRows::add(int number, Nodes nodes) {
  size_t at = 0;
  for (const auto& [other, other_nodes] : rows_) {
    if (other > number) break;
    at += other_nodes.size();
  }
  px::Group& content = list_.content();
  for (size_t k = 0; k < nodes.size(); ++k) content.insert_at(at + k, nodes[k]);
  rows_.emplace(number, std::move(nodes));
}

}  // namespace pondrix
