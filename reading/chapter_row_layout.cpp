/*
 * Computes where the background, picture and caption of one chapter-index row go, from the package
 * kind and the row number alone. The kind picks one of two fixed layouts, and both take their y
 * from the same pitch, so rows can be asked for in any order.
 */
#include "reading/chapter_row_layout.h"

namespace pondrix {
namespace {

constexpr float kListCentreX = px::kContentWidth / 2;

// Rows count from 1, so row 3 is centred at 100 + 200 * 2 = 500 when built-in and at 70 + 400 =
// 470 when downloaded.
float row_centre_y(float first_centre, int row) {
  return first_centre + kRowPitch * (row - 1);
}

bool is_odd(int row) {
  return row % 2 != 0;
}

ChapterRowLayout builtin_row(int row) {
  constexpr float kFirstCentre = 100;
  constexpr px::Size kPicture{140, 140};
  constexpr px::Size kCaption{600, 200};
  const float y = row_centre_y(kFirstCentre, row);
  ChapterRowLayout layout{};
  layout.centre = {kListCentreX, y};
  layout.picture_size = kPicture;
  layout.caption_size = kCaption;
  if (is_odd(row)) {
    layout.picture_centre = {90, y};
    layout.caption_centre = {170 + kCaption.w / 2, y + 40};  // left edge at 170
  } else {
    layout.picture_centre = {688, y};
    layout.caption_centre = {298, y + 50};
  }
  return layout;
}

ChapterRowLayout downloaded_row(int row) {
  constexpr float kFirstCentre = 70;
  constexpr px::Size kCaption{560, 200};
  const float y = row_centre_y(kFirstCentre, row);
  const float caption_left = is_odd(row) ? 210 : 205;
  ChapterRowLayout layout{};
  layout.centre = {kListCentreX, y};
  layout.picture_centre = {110, y};
  layout.picture_size = {0, 0};  // downloaded pictures come at the size they were made
  // The box is placed by its centre: 210 + 280 = 490 on odd rows, 485 on even ones.
  layout.caption_centre = {caption_left + kCaption.w / 2, y + 50};
  layout.caption_size = kCaption;
  return layout;
}

}  // namespace

ChapterRowLayout chapter_row_layout(PackageSource source, int row) {
  return source == PackageSource::builtin ? builtin_row(row) : downloaded_row(row);
}

}  // namespace pondrix
