/*
 * Turns captions into the lines of a package's index CSV and finds the captions that the format
 * would damage. The writer does not check anything itself, so caption_problems must have passed
 * each caption first. Its last test encodes the caption, decodes it as the app would and compares
 * the two.
 */
#include "service/authoring/index_csv_writer.h"

#include <algorithm>

#include "service/utf8_text.h"

namespace pondrix::content {
namespace {

std::string encode_commas(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ',') {
      out += "000";
    } else {
      out += c;
    }
  }
  return out;
}

// What the app makes of a field: every "000", left to right, becomes a comma.
std::string decode_commas(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size();) {
    if (field.substr(i, 3) == "000") {
      out += ',';
      i += 3;
    } else {
      out += field[i++];
    }
  }
  return out;
}

bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool has_line_break(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Line breaks are left out because has_line_break reports them; a tab does count. The cast matters
// where char is signed: the bytes of UTF-8 letters would be negative and pass for control
// characters.
bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n' && c != '\r') || byte == 0x7f;
  });
}

}  // namespace

std::vector<std::string> caption_problems(std::string_view caption) {
  std::vector<std::string> problems;
  // Also true for a caption of blanks and tabs. The other tests would add nothing useful, so this
  // one returns at once.
  if (is_blank(caption)) {
    problems.push_back("the caption is empty, and the index CSV cannot carry an empty field");
    return problems;
  }
  if (caption.size() > kMaxCaptionBytes) {
    problems.push_back("the caption is longer than " + std::to_string(kMaxCaptionBytes) + " bytes");
  }
  if (!is_valid_utf8(caption)) problems.push_back("the caption is not valid UTF-8");
  if (caption.find('|') != std::string_view::npos) {
    problems.push_back("the caption holds '|', which separates the fields of the index CSV");
  }
  const bool has_three_zeros = caption.find("000") != std::string_view::npos;
  if (has_three_zeros) {
    problems.push_back("the caption holds three zeros in a row, which the app reads as a comma");
  }
  if (has_line_break(caption)) problems.push_back("the caption holds a line break");
  if (has_control_character(caption)) {
    problems.push_back("the caption holds a control character");
  } else if (is_valid_utf8(caption) && !has_line_break(caption) && has_invisible_control(caption)) {
    problems.push_back(
        "the caption holds a control character or a mark that overrides the writing direction");
  }
  // "10,5" would be written "100005" and read back as "1,05".
  if (!has_three_zeros && decode_commas(encode_commas(caption)) != caption) {
    problems.push_back("the caption has a 0 right before a comma, which would not read back");
  }
  return problems;
}

std::string index_picture_name(std::string_view package, int question) {
  return std::string(package) + "_index" + std::to_string(question) + ".png";
}

std::string write_index_csv(std::string_view package, const std::vector<std::string>& captions) {
  std::string csv;
  // The question number comes from the position alone, so the captions must be in question order
  // without gaps. For package "sea" a first caption "Sea, sun" gives "1|sea|sea_index1.png|Sea000
  // sun|1|1".
  for (size_t i = 0; i < captions.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    csv += std::to_string(number) + "|" + std::string(package) + "|" +
           index_picture_name(package, number) + "|" + encode_commas(captions[i]) + "|1|1\n";
  }
  return csv;
}

}  // namespace pondrix::content
