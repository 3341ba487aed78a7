#include "reading/on_device_marks.h"

#include "store/install_marks.h"

namespace pondrix {
namespace {

constexpr int kPageQuestions = 32;
constexpr px::Size kMarkSize{60, 60};
// A badge on the lower right corner of the row's picture (140 by 140, centred 110 across):
// a caption runs to the row's right edge, and a mark there would hide its last words.
constexpr float kMarkX = 172;
constexpr float kMarkBelowRowCentre = 53;

}  // namespace

OnDeviceMarks::OnDeviceMarks(App& app) : app_(app), package_(app.state.block_name_send) {}

bool OnDeviceMarks::on_device(int number) {
  if (number < 1) return false;
  const auto k = static_cast<size_t>(number - 1);
  if (k >= marks_.size() || marks_[k] == Mark::unknown) {
    const std::vector<bool> read = question_install_marks(app_.platform.files(), package_, number,
                                                          number + kPageQuestions - 1);
    if (marks_.size() < k + read.size()) marks_.resize(k + read.size(), Mark::unknown);
    for (size_t i = 0; i < read.size(); ++i)
      marks_[k + i] = read[i] ? Mark::on_device : Mark::to_fetch;
  }
  return marks_[k] == Mark::on_device;
}

std::shared_ptr<px::Image> OnDeviceMarks::mark_picture(int number, const ChapterRowLayout& layout) {
  auto mark = app_.platform.nodes().image(on_device(number) ? kOnDevicePicture : kToFetchPicture,
                                          kMarkSize.w, kMarkSize.h);
  if (!mark) return nullptr;
  mark->name = "mark" + std::to_string(number);
  mark->x = kMarkX;
  mark->y = layout.centre.y + kMarkBelowRowCentre;
  return mark;
}

}  // namespace pondrix
