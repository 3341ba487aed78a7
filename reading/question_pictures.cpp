/*
 * Names the picture and narration files of one question and gives each picture its drawing size.
 * The constructor copies what it needs from the app state, and each method then branches on the
 * package source: a built-in question gets fixed file names joined to its resource folder, a
 * downloaded one asks `layout` for a path from package name, question number and, for a pondrix,
 * its k. Nothing here opens a file or checks that one exists.
 */
#include "reading/question_pictures.h"

#include <charconv>

#include "content/package_layout.h"

namespace pondrix {
namespace {

constexpr px::Size kScreen{px::kContentWidth, px::kContentHeight};
constexpr px::Size kBuiltinQuestionPage{768, 874};
constexpr px::Size kDownloadedQuestionPage{768, 924};
constexpr px::Size kBuiltinPondrix{718, 824};
constexpr px::Size kDownloadedPondrix{768, 824};
constexpr px::Size kThumbnail{150, 150};
constexpr px::Size kLarge{520, 834};
constexpr px::Size kBuiltinTruth{768, 3000};

}  // namespace

// The whole text has to be one decimal number that fits an int: "12" gives 12, while "", "12a" and
// " 12" give nothing, as does a number too large. A minus sign is accepted, so "-3" gives -3; the
// range is not checked here.
std::optional<int> question_number(const Value& question_index) {
  const std::string text = question_index.text();
  int number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// The state is read once, here. A later change of question or folder does not reach an existing
// object, so build a new one for each screen.
QuestionPictures::QuestionPictures(const AppState& state)
    : source_(package_source(state)),
      folder_(state.sel_dr_nm),
      package_(package_name(state)),
      number_(question_number(state.question_index).value_or(0)) {}

// Folder and file name are joined as they stand, so the folder has to bring its own closing slash.
px::ImageSpec QuestionPictures::builtin(const std::string& file, px::Size size) const {
  if (!folder_) return {px::Root::resources, "", size.w, size.h};
  return {px::Root::resources, *folder_ + file, size.w, size.h};
}

px::ImageSpec QuestionPictures::downloaded(const std::optional<std::string>& path,
                                           px::Size size) const {
  return {px::Root::documents, path.value_or(""), size.w, size.h};
}

px::ImageSpec QuestionPictures::background() const {
  if (source_ == PackageSource::builtin) return builtin("background.png", kScreen);
  return downloaded(layout::question_background(package_, number_), kScreen);
}

px::ImageSpec QuestionPictures::question_page() const {
  if (source_ == PackageSource::builtin) return builtin("home.png", kBuiltinQuestionPage);
  return downloaded(layout::question_page(package_, number_), kDownloadedQuestionPage);
}

px::ImageSpec QuestionPictures::pondrix_page(int k) const {
  if (source_ == PackageSource::builtin)
    return builtin("pdx" + std::to_string(k) + ".png", kBuiltinPondrix);
  return downloaded(layout::pondrix_page(package_, number_, k), kDownloadedPondrix);
}

// Nothing means that a built-in pondrix has no such picture. A downloaded one whose path cannot be
// named still returns a spec, with an empty path.
std::optional<px::ImageSpec> QuestionPictures::pondrix_thumbnail(int k) const {
  if (source_ == PackageSource::builtin) return std::nullopt;
  return downloaded(layout::pondrix_thumbnail(package_, number_, k), kThumbnail);
}

std::optional<px::ImageSpec> QuestionPictures::pondrix_large(int k) const {
  if (source_ == PackageSource::builtin) return std::nullopt;
  return downloaded(layout::pondrix_large(package_, number_, k), kLarge);
}

// The built-in picture has a fixed height, so `img_height` counts only for a download.
px::ImageSpec QuestionPictures::truth(int img_height) const {
  if (source_ == PackageSource::builtin) return builtin("truth1.png", kBuiltinTruth);
  const px::Size size{px::kContentWidth, static_cast<float>(img_height)};
  return downloaded(layout::truth_page(package_, number_), size);
}

}  // namespace pondrix

namespace pondrix {
namespace {

VoiceFiles downloaded_voice(const layout::Path& timing, const layout::Path& sound) {
  return {px::Root::documents, timing.value_or(""), sound.value_or("")};
}

}  // namespace

// The stem is the picture's name without its ending: "pdx2" gives "pdx2_voice.txt" and
// "pdx2_voice.mp3" in the question's folder.
VoiceFiles QuestionPictures::builtin_voice(const std::string& stem) const {
  if (!folder_) return {};
  return {px::Root::resources, *folder_ + stem + "_voice.txt", *folder_ + stem + "_voice.mp3"};
}

VoiceFiles QuestionPictures::question_voice() const {
  if (source_ == PackageSource::builtin) return builtin_voice("home");
  return downloaded_voice(layout::question_voice(package_, number_, ".txt"),
                          layout::question_voice(package_, number_, ".mp3"));
}

VoiceFiles QuestionPictures::pondrix_voice(int k) const {
  if (source_ == PackageSource::builtin) return builtin_voice("pdx" + std::to_string(k));
  return downloaded_voice(layout::pondrix_voice(package_, number_, k, ".txt"),
                          layout::pondrix_voice(package_, number_, k, ".mp3"));
}

VoiceFiles QuestionPictures::truth_voice() const {
  if (source_ == PackageSource::builtin) return builtin_voice("truth1");
  return downloaded_voice(layout::truth_voice(package_, number_, ".txt"),
                          layout::truth_voice(package_, number_, ".mp3"));
}

}  // namespace pondrix
