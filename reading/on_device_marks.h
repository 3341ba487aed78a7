#pragma once
// Whether each question of a downloaded package is on the device, as its chapter-index row
// shows it near the row's top right: a tick ("images/on_device.png") for a question that
// opens at once, offline too, and a cloud with an arrow ("images/to_fetch.png") for one
// fetched first when opened. The marks are read a page of questions at a time, as the
// list makes their rows.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/nodes.h"
#include "reading/chapter_row_layout.h"
#include "shell/app.h"

namespace pondrix {

inline constexpr const char* kOnDevicePicture = "images/on_device.png";
inline constexpr const char* kToFetchPicture = "images/to_fetch.png";

class OnDeviceMarks {
 public:
  // The marks of the package `block_name_send` names.
  explicit OnDeviceMarks(App& app);

  bool on_device(int number);
  // The mark of question `number`'s row of that layout, named "mark<N>"; null when its
  // picture is missing.
  std::shared_ptr<px::Image> mark_picture(int number, const ChapterRowLayout& layout);

 private:
  enum class Mark : int8_t { unknown, to_fetch, on_device };
  App& app_;
  std::string package_;
  std::vector<Mark> marks_;  // entry N - 1 for question N
};

}  // namespace pondrix
