#pragma once
// The question being read and where its pictures lie: resources in the built-in
// question's folder (`sel_dr_nm`), or files of the unpacked archive of question
// `question_index` of package `blk_nm` in the documents directory. Each picture comes
// with the size the reading screens draw it at. A picture that cannot be named (no
// folder chosen, a name or number not safe as a path) has an empty path, which the node
// factory draws as nothing.

#include <optional>
#include <string>

#include "platform/nodes.h"
#include "reading/package_source.h"
#include "shell/app_state.h"

namespace pondrix {

// A page's narration: its timing file and its sound, beside the page's picture.
struct VoiceFiles {
  px::Root root = px::Root::resources;
  std::string timing, sound;  // empty when the page's files cannot be named
};

class QuestionPictures {
 public:
  explicit QuestionPictures(const AppState& state);

  PackageSource source() const { return source_; }

  px::ImageSpec background() const;
  // The question page's own picture, drawn over the background.
  px::ImageSpec question_page() const;
  px::ImageSpec pondrix_page(int k) const;
  // Only downloaded pondrixes have a thumbnail and a large picture.
  std::optional<px::ImageSpec> pondrix_thumbnail(int k) const;
  std::optional<px::ImageSpec> pondrix_large(int k) const;
  // A downloaded truth picture is drawn `img_height` high.
  px::ImageSpec truth(int img_height) const;

  // The narration of the question page, of pondrix k and of the truth page.
  VoiceFiles question_voice() const;
  VoiceFiles pondrix_voice(int k) const;
  VoiceFiles truth_voice() const;

 private:
  px::ImageSpec builtin(const std::string& file, px::Size size) const;
  px::ImageSpec downloaded(const std::optional<std::string>& path, px::Size size) const;
  VoiceFiles builtin_voice(const std::string& stem) const;

  PackageSource source_;
  std::optional<std::string> folder_;  // built-in: the question's resource folder
  std::string package_;                // downloaded: the package name
  int number_;                         // downloaded: N; 0, which no path takes, for none
};

// `question_index` holds N as a number or as its decimal text; anything else names none.
std::optional<int> question_number(const Value& question_index);

}  // namespace pondrix
