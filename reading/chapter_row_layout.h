#pragma once
// Where the parts of a chapter-index row lie inside the scrolling list (x from its left
// edge, y from its top). The built-in rows alternate sides: odd rows show the picture at
// the left and the caption to its right, even rows the other way round. The rows of a
// downloaded package all show the picture at the left, and sit 30 higher.

#include "platform/geometry.h"
#include "reading/package_source.h"

namespace pondrix {

inline constexpr float kRowPitch = 200;  // rows touch: each background is 200 high
inline constexpr px::Size kRowBackgroundSize{px::kContentWidth, kRowPitch};

struct ChapterRowLayout {
  px::Vec2 centre;          // the row's centre, where its background is centred
  px::Vec2 picture_centre;  // the chapter-index picture
  px::Size picture_size;    // {0, 0}: the picture's own size
  px::Vec2 caption_centre;  // the caption box
  px::Size caption_size;
};

// The layout of row `row` (from 1) of a package of that kind.
ChapterRowLayout chapter_row_layout(PackageSource source, int row);

}  // namespace pondrix
