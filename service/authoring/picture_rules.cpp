/*
 * Holds the table of pictures with their kinds and sizes, and tests a file's bytes against one
 * entry. The test goes from cheap to costly: the header settles kind and size, and only bytes that
 * pass are decoded whole. The first fault found is returned as a phrase that reads on from the
 * picture's name.
 */
#include "service/authoring/picture_rules.h"

#include "platform/picture_decoder.h"

namespace pondrix::content {
namespace {

std::string size_text(unsigned width, unsigned height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// The kind and size the rule asks for, read from the header alone.
std::optional<std::string> header_problem(std::string_view bytes, const PictureRule& rule) {
  const std::optional<px::PictureHeader> info = px::read_picture_header(bytes);
  const std::string wanted = px::picture_kind_name(rule.kind);
  // This must come first, as the tests below read through info.
  if (!info) return "is not a readable PNG or JPEG picture; expected a " + wanted;
  if (info->kind != rule.kind) {
    return std::string("is a ") + px::picture_kind_name(info->kind) + "; expected a " + wanted;
  }
  const std::string found = size_text(info->width, info->height);
  // Width 0 marks a rule with upper bounds only: index.png may be 768x1024 or smaller, while
  // 768x1025 is refused. For exact sizes the maximums stay 0 and are not looked at.
  if (rule.width == 0) {
    if (info->width > rule.max_width || info->height > rule.max_height) {
      return "is " + found + "; at most " + size_text(rule.max_width, rule.max_height) +
             " fits the chapter index";
    }
    return std::nullopt;
  }
  if (info->width != rule.width || info->height != rule.height) {
    return "is " + found + "; expected " + size_text(rule.width, rule.height);
  }
  return std::nullopt;
}

}  // namespace

PictureRule list_picture_rule() {
  return {"list.png", PictureKind::png, 569, 627};
}

// The page text rules look up their sizes here by file name, so dropping the question, truth or a
// pondrix entry makes that lookup throw. With six pondrixes the list has ten entries.
std::vector<PictureRule> required_question_pictures() {
  std::vector<PictureRule> rules = {
      {"index.png", PictureKind::png, 0, 0, 768, 1024},
      {"bg.jpg", PictureKind::jpeg, 768, 1024},
      {"question.png", PictureKind::png, 768, 924},
      {"truth.jpg", PictureKind::jpeg, 768, 5000},
  };
  for (int k = 1; k <= kPondrixesPerQuestion; ++k) {
    rules.push_back({"pondrix" + std::to_string(k) + ".png", PictureKind::png, 768, 824});
  }
  return rules;
}

PictureRule pondrix_small_rule(int k) {
  return {"pondrix" + std::to_string(k) + "_small.png", PictureKind::png, 150, 150};
}

PictureRule pondrix_large_rule(int k) {
  return {"pondrix" + std::to_string(k) + "_large.jpg", PictureKind::jpeg, 520, 834};
}

std::optional<std::string> picture_problem(std::string_view bytes, const PictureRule& rule) {
  // Returning here spares decoding a picture already known to have the wrong kind or size.
  if (auto why = header_problem(bytes, rule)) return why;
  // A sound header says nothing of the data after it: decode the picture whole.
  const px::DecodedPicture decoded = px::decode_picture(bytes);
  if (!decoded.surface) return "cannot be shown: it " + decoded.problem;
  return std::nullopt;
}

}  // namespace pondrix::content
