/*
 * Turns an author's page text into lines with optional boxes, collecting problems instead of
 * stopping at the first. The rules take their picture sizes from the list of required pictures, so
 * a box is measured against the size that picture must have. A reader goes through the text line
 * by line, takes a box off the front where there is one, and checks what remains as text; its
 * counters and passage flag carry over between lines. Grouping lines into passages comes last,
 * once each line has its box.
 */
#include "service/authoring/page_text_rules.h"

#include <optional>
#include <stdexcept>

#include "service/authoring/picture_rules.h"
#include "service/utf8_text.h"

namespace pondrix::content {
namespace {

// The lookup is by exact file name: "question" with "question.png" gives question_words.txt at
// 768x924. A name absent from the required pictures throws, so a picture renamed there must be
// renamed here too.
PageTextRule rule_for(const std::string& stem, const std::string& picture) {
  for (const PictureRule& rule : required_question_pictures()) {
    if (rule.file == picture) return {stem + "_words.txt", stem, picture, rule.width, rule.height};
  }
  throw std::logic_error("no picture rule for " + picture);
}

// A box number: plain decimal digits, as many as a picture's size can need.
std::optional<int> take_number(std::string_view& line) {
  size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  // Five digits at most keep a value below 100000, so neither it nor a sum of two can overflow an
  // int. The space is compulsory, and on failure the line is left as it was.
  if (digits == 0 || digits > 5 || digits == line.size() || line[digits] != ' ') {
    return std::nullopt;
  }
  int value = 0;
  for (char c : line.substr(0, digits)) value = value * 10 + (c - '0');
  line.remove_prefix(digits + 1);
  return value;
}

// "12 " or "-3 ": a field an author meant as a number of a box.
bool starts_with_number(std::string_view line) {
  size_t at = line.starts_with('-') ? 1 : 0;
  // "12 " and "-3 " pass; "12:30 ", a lone "-" and digits that end the line do not.
  const size_t digits = line.find_first_not_of("0123456789", at);
  return digits != at && digits != std::string_view::npos && line[digits] == ' ';
}

// A line that starts with two numbers is one with a box, well formed or not.
bool gives_a_box(std::string_view line) {
  if (!starts_with_number(line)) return false;
  line.remove_prefix(line.find(' ') + 1);
  // The second test catches a line that stops after its numbers: "12 34" leaves "34", which no
  // space follows, yet it is reported as a bad box. "12 apples" stays plain text.
  return starts_with_number(line) ||
         line.find_first_not_of("-0123456789") == std::string_view::npos;
}

bool is_blank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// Reads one text only, since read() moves the result out at its end. The rule is held by reference
// and must outlive the reader.
class PageTextReader {
 public:
  explicit PageTextReader(const PageTextRule& rule) : rule_(rule) {}

  PageTextCheck read(std::string_view text);

 private:
  void problem(size_t number, const std::string& what) {
    check_.problems.push_back("line " + std::to_string(number) + ": " + what);
  }
  void read_line(size_t number, std::string_view line);
  std::optional<narration::WordBox> read_box(size_t number, std::string_view& line);
  void check_text(size_t number, std::string_view line);

  const PageTextRule& rule_;
  PageTextCheck check_;
  bool passage_open_ = false;
  size_t lines_ = 0;
  size_t words_ = 0;
};

void PageTextReader::read_line(size_t number, std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);  // written on a system with CR LF line ends
  if (is_blank(line)) {
    passage_open_ = false;
    return;
  }
  if (++lines_ == kMaxPageTextLines + 1) {
    problem(number, "a page has at most " + std::to_string(kMaxPageTextLines) + " lines of text");
  }
  if (lines_ > kMaxPageTextLines) return;
  // read_box can report a problem and still return a box, so the text is checked as well and both
  // faults show in one run. The count taken here then tells whether to drop the line.
  const size_t problems_before = check_.problems.size();
  std::optional<narration::WordBox> box;
  if (gives_a_box(line)) {
    box = read_box(number, line);
    if (!box) return;
  }
  check_text(number, line);
  if (check_.problems.size() != problems_before) return;
  // The count of words does not depend on the box, which may be found later.
  words_ +=
      narration::words_of_line({box.value_or(narration::WordBox{0, 0, 1, 1}), std::string(line)})
          .size();
  // The flag is set only by an accepted line, so if the first line after a blank is refused, the
  // next good one opens the passage.
  check_.lines.push_back({number, box, std::string(line), !passage_open_});
  passage_open_ = true;
}

// The four numbers of a line's box, taken off the line; nullopt, with the problem, when
// they are not four whole numbers or do not make a box inside the picture.
std::optional<narration::WordBox> PageTextReader::read_box(size_t number, std::string_view& line) {
  // Declarators in one declaration are initialised from left to right, which gives the numbers
  // their order. From "12 34 5 6 Hi" they take 12, 34, 5 and 6 and leave "Hi".
  const auto x = take_number(line), y = take_number(line), w = take_number(line),
             h = take_number(line);
  if (!x || !y || !w || !h) {
    problem(number,
            "must be \"<x> <y> <w> <h> <text>\": four whole numbers, each followed by "
            "one space (a line of text alone has its box found in the picture, unless it "
            "starts with two numbers)");
    return std::nullopt;
  }
  if (*w == 0 || *h == 0) {
    // A box may touch the edge: in a picture 768 wide, x 700 with w 68 fits and w 69 does not.
    problem(number, "the box must be at least one pixel wide and high");
  } else if (*x + *w > static_cast<int>(rule_.width) || *y + *h > static_cast<int>(rule_.height)) {
    problem(number, "the box leaves " + rule_.picture + " (" + std::to_string(rule_.width) + "x" +
                        std::to_string(rule_.height) + ")");
  }
  // Reported here because check_text passes over blank text in silence.
  if (is_blank(line)) problem(number, "has a box but no text");
  return narration::WordBox{*x, *y, *w, *h};
}

void PageTextReader::check_text(size_t number, std::string_view line) {
  if (is_blank(line)) return;
  if (line.size() > kMaxPageTextLineBytes) {
    problem(number,
            "a line of text is at most " + std::to_string(kMaxPageTextLineBytes) + " bytes");
  } else if (!is_valid_utf8(line)) {
    problem(number, "is not UTF-8 text");
  } else if (has_invisible_control(line)) {
    problem(number,
            "holds a tab, a control character, a line separator or a writing-direction mark");
  }
}

PageTextCheck PageTextReader::read(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  size_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    read_line(++number, text.substr(0, end));
    // Without a newline the rest of the text is the last line; a newline at the very end adds no
    // empty line after it.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  if (words_ > kMaxPageTextWords) {
    check_.problems.push_back("a page has at most " + std::to_string(kMaxPageTextWords) +
                              " words, this one " + std::to_string(words_));
  }
  // Said only when nothing else is wrong, as refused lines also leave the list empty.
  if (check_.problems.empty() && check_.lines.empty()) {
    check_.problems.push_back("holds no line of text; leave the file out for a page without");
  }
  // A member is not moved implicitly on return; without the move the lines would be copied.
  return std::move(check_);
}

}  // namespace

std::vector<PageTextRule> page_text_rules() {
  std::vector<PageTextRule> rules = {rule_for("question", "question.png")};
  for (int k = 1; k <= kPondrixesPerQuestion; ++k) {
    rules.push_back(
        rule_for("pondrix" + std::to_string(k), "pondrix" + std::to_string(k) + ".png"));
  }
  rules.push_back(rule_for("truth", "truth.jpg"));
  return rules;
}

PageTextCheck check_page_text(std::string_view bytes, const PageTextRule& rule) {
  return PageTextReader(rule).read(bytes);
}

// True for an empty list as well, so it does not show that there is any text.
bool PageTextCheck::boxed() const {
  for (const PageLine& line : lines) {
    if (!line.box) return false;
  }
  return true;
}

// value() throws std::bad_optional_access on a line without a box. The empty() test makes sure
// back() has a passage even if the first line is not marked as opening one.
std::vector<narration::Passage> passages_of(const std::vector<PageLine>& lines) {
  std::vector<narration::Passage> passages;
  for (const PageLine& line : lines) {
    if (line.opens_passage || passages.empty()) passages.emplace_back();
    const narration::Passage words = narration::words_of_line({line.box.value(), line.text});
    passages.back().insert(passages.back().end(), words.begin(), words.end());
  }
  return passages;
}

}  // namespace pondrix::content
