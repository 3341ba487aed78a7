/*
 * Checks an author's folder on disk and builds the package description from it, collecting
 * problems as messages so that one run can report many. The manifest and the list picture come
 * first, then each question folder with its caption, pictures, pairs and page texts. Page texts
 * whose lines lack boxes are set aside in `to_place_` and placed together once the questions are
 * stored. The search for narration tools comes last, since only then is it known which questions
 * have texts to speak. The checks share `result_` and `refused_pictures_`, so their order matters.
 */
#include "service/authoring/author_folder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "narration/narrator.h"
#include "service/authoring/bounded_file.h"
#include "service/authoring/index_csv_writer.h"
#include "service/authoring/page_text_placement.h"
#include "service/authoring/page_text_rules.h"
#include "service/authoring/picture_rules.h"
#include "service/package_name_rules.h"
#include "service/store/archive_files.h"

namespace pondrix::content {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr size_t kMaxManifestBytes = 4096;
constexpr size_t kMaxCaptionFileBytes = 4096;

enum class EntryKind { kFile, kFolder, kLink, kOther };

// The entries of a folder by name, without following links; hidden ones left out.
std::map<std::string, EntryKind> list_entries(const fs::path& dir) {
  std::map<std::string, EntryKind> entries;
  // A folder that cannot be opened sets `error` and yields no entries. The checks that follow then
  // report its required files as missing.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) continue;
    // The status of the entry itself, not of its target: a link to a picture has to come out as a
    // link, or it could not be told from a plain file.
    const fs::file_status status = entry.symlink_status();
    EntryKind kind = EntryKind::kOther;
    if (fs::is_symlink(status)) {
      kind = EntryKind::kLink;
    } else if (fs::is_regular_file(status)) {
      kind = EntryKind::kFile;
    } else if (fs::is_directory(status)) {
      kind = EntryKind::kFolder;
    }
    entries.emplace(name, kind);
  }
  return entries;
}

// "q7" is question 7; "q07", "q0" and "q1a" are no question folder names.
std::optional<int> question_folder_number(std::string_view name) {
  // At most three digits follow the q, so the number stays below 1000 and the sum below cannot
  // overflow. "q12" goes from 1 to 1 * 10 + 2 = 12.
  if (name.size() < 2 || name.size() > 4 || name[0] != 'q' || name[1] == '0') return std::nullopt;
  int number = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Good for one run: the checks add to the members, and `run` moves the result out at its end.
class FolderChecker {
 public:
  explicit FolderChecker(const fs::path& source) { result_.package.root = source; }

  AuthorFolderCheck run();

 private:
  void problem(const fs::path& file, const std::string& what) {
    result_.problems.push_back(file.generic_string() + ": " + what);
  }
  std::optional<std::string> read(const fs::path& file, size_t max_bytes);
  void check_manifest();
  void check_picture(const fs::path& dir, const PictureRule& rule,
                     const std::map<std::string, EntryKind>& entries);
  void check_top_entries(const std::map<std::string, EntryKind>& entries);
  void check_question(int number);
  void check_caption(QuestionFolder& question);
  void check_question_entries(const fs::path& dir, const std::map<std::string, EntryKind>& entries,
                              const std::set<std::string>& known);
  void check_pairs(QuestionFolder& question, const std::map<std::string, EntryKind>& entries);
  void check_page_texts(QuestionFolder& question, const std::map<std::string, EntryKind>& entries);
  void place_unboxed_lines();
  void check_narration_tools();

  AuthorFolderCheck result_;
  // Full paths of pictures that are there but could not be read or broke their rule.
  // `check_page_texts` looks them up, so a question's pictures have to be checked before its
  // texts.
  std::set<fs::path> refused_pictures_;
  // Page texts with lines to be found in their pictures, by question number.
  std::vector<std::pair<int, PageToPlace>> to_place_;
};

// When this returns nothing the problem has already been recorded, so callers just stop and add no
// message of their own.
std::optional<std::string> FolderChecker::read(const fs::path& file, size_t max_bytes) {
  auto bytes = read_bounded_file(file, max_bytes);
  if (auto* refused = std::get_if<FileRefused>(&bytes)) {
    problem(file, refused->reason);
    return std::nullopt;
  }
  return std::get<std::string>(std::move(bytes));
}

void FolderChecker::check_manifest() {
  const fs::path file = result_.package.root / "package.json";
  const std::optional<std::string> text = read(file, kMaxManifestBytes);
  if (!text) return;
  // Parsing without exceptions: a syntax error gives a discarded value, which is tested next.
  const json manifest = json::parse(*text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    problem(file, "is not a JSON object");
    return;
  }
  for (const auto& [key, value] : manifest.items()) {
    // Dumped as JSON, the key appears in quotes with its control characters escaped, so the
    // message stays on one line.
    if (key != "name" && key != "active") problem(file, "has the unknown key " + json(key).dump());
  }
  const auto name = manifest.find("name");
  if (name == manifest.end() || !name->is_string()) {
    problem(file, "needs \"name\", the package name as a string");
  } else if (auto why = package_name_problem(name->get<std::string>())) {
    problem(file, "\"name\": " + *why);
  } else {
    result_.package.name = name->get<std::string>();
  }
  const auto active = manifest.find("active");
  if (active != manifest.end()) {
    // The type is tested first because 1.0 would compare equal to 1; so 1.0 and true are both
    // refused. Without the key, `active` keeps its default.
    if (!active->is_number_integer() || (*active != 0 && *active != 1)) {
      problem(file, "\"active\" must be 0 or 1");
    } else {
      result_.package.active = *active == 1;
    }
  }
}

void FolderChecker::check_picture(const fs::path& dir, const PictureRule& rule,
                                  const std::map<std::string, EntryKind>& entries) {
  const fs::path file = dir / rule.file;
  if (!entries.contains(rule.file)) {
    problem(file, std::string("is missing (a ") + px::picture_kind_name(rule.kind) + " picture)");
    return;
  }
  const std::optional<std::string> bytes = read(file, kMaxPictureBytes);
  const std::optional<std::string> why = bytes ? picture_problem(*bytes, rule) : std::nullopt;
  if (why) problem(file, *why);
  if (!bytes || why) refused_pictures_.insert(file);
}

// Sorts the top-level names into question numbers, then checks the numbering before any question
// is opened. With q1 and q3 present, the last is 3, q2 is reported as missing, and q1 and q3 are
// still checked.
void FolderChecker::check_top_entries(const std::map<std::string, EntryKind>& entries) {
  const fs::path& root = result_.package.root;
  if (!entries.contains("package.json")) problem(root / "package.json", "is missing");
  std::set<int> numbers;
  for (const auto& [name, kind] : entries) {
    // These two have their own checks in `run`.
    if (name == "package.json" || name == "list.png") continue;
    const std::optional<int> number = question_folder_number(name);
    if (!number) {
      problem(root / name, "is not part of an author's folder (package.json, list.png, q1 …)");
    } else if (kind != EntryKind::kFolder) {
      problem(root / name, "must be a folder, not a file or a link");
    } else {
      numbers.insert(*number);
    }
  }
  if (numbers.empty()) {
    problem(root, "holds no question folder (q1, q2, …)");
    return;
  }
  const int last = *numbers.rbegin();
  // Tested before the search for gaps, so that one folder with too high a number gives a single
  // message instead of one for each number below it. No question folder is checked in that case.
  if (last > kMaxQuestions) {
    problem(root / ("q" + std::to_string(last)),
            "a package holds at most " + std::to_string(kMaxQuestions) + " questions");
    return;
  }
  for (int n = 1; n <= last; ++n) {
    if (!numbers.contains(n)) {
      problem(root / ("q" + std::to_string(n)),
              "is missing; questions are numbered from 1 without gaps");
    }
  }
  for (int n : numbers) check_question(n);
}

// Strips a byte-order mark and one line end, so that what an editor adds is not taken for caption
// text. The line feed has to go first: in "Why?\r\n" the carriage return is at the end only after
// that. A second line end stays in the caption and is left to `caption_problems`. The caption is
// stored even when it has problems.
void FolderChecker::check_caption(QuestionFolder& question) {
  const fs::path file = question.dir / "question.txt";
  std::optional<std::string> text = read(file, kMaxCaptionFileBytes);
  if (!text) return;
  std::string_view caption = *text;
  if (caption.starts_with("\xEF\xBB\xBF")) caption.remove_prefix(3);  // a byte-order mark
  if (caption.ends_with("\n")) caption.remove_suffix(1);
  if (caption.ends_with("\r")) caption.remove_suffix(1);
  for (const std::string& why : caption_problems(caption)) problem(file, why);
  question.caption = std::string(caption);
}

// Reports stray names and links but stops nothing; the checks of the known files still run
// afterwards.
void FolderChecker::check_question_entries(const fs::path& dir,
                                           const std::map<std::string, EntryKind>& entries,
                                           const std::set<std::string>& known) {
  for (const auto& [name, kind] : entries) {
    if (!known.contains(name)) {
      problem(dir / name, "is not part of a question folder");
    } else if (kind == EntryKind::kLink) {
      problem(dir / name, "is a link; only plain files are published");
    }
  }
}

// The two pictures of a pondrix are optional, but only together. With just the small one of
// pondrix 2 there, the large one is reported as missing and 2 is not listed. `enlargeable` records
// that both files exist, not that they passed their checks.
void FolderChecker::check_pairs(QuestionFolder& question,
                                const std::map<std::string, EntryKind>& entries) {
  for (int k = 1; k <= kPondrixesPerQuestion; ++k) {
    const PictureRule small = pondrix_small_rule(k);
    const PictureRule large = pondrix_large_rule(k);
    const bool has_small = entries.contains(small.file);
    const bool has_large = entries.contains(large.file);
    if (!has_small && !has_large) continue;
    if (has_small != has_large) {
      const PictureRule& missing = has_small ? large : small;
      const PictureRule& present = has_small ? small : large;
      problem(question.dir / missing.file,
              "is missing; " + present.file + " comes in a pair with it");
      continue;
    }
    check_picture(question.dir, small, entries);
    check_picture(question.dir, large, entries);
    question.enlargeable.push_back(k);
  }
}

void FolderChecker::check_page_texts(QuestionFolder& question,
                                     const std::map<std::string, EntryKind>& entries) {
  for (const PageTextRule& rule : page_text_rules()) {
    // Page texts are optional, so a missing one is no problem.
    if (!entries.contains(rule.file)) continue;
    const fs::path file = question.dir / rule.file;
    const std::optional<std::string> text = read(file, kMaxPageTextBytes);
    if (!text) continue;
    PageTextCheck check = check_page_text(*text, rule);
    for (const std::string& why : check.problems) problem(file, why);
    const fs::path picture = question.dir / rule.picture;
    // A text with problems goes no further. Nor does one whose picture was refused: that picture
    // already has its message, and boxes are of no use without it.
    if (!check.problems.empty() || refused_pictures_.contains(picture)) continue;
    if (check.boxed()) {
      question.page_texts.push_back({rule.stem, passages_of(check.lines)});
    } else {
      // Kept by question number, not by reference, because `check_question` moves the question
      // into the package after this.
      to_place_.push_back({question.number, {file, picture, rule, std::move(check.lines), {}, {}}});
    }
  }
}

// Pages are narrated in page order: the pages found here go in among the others.
void FolderChecker::place_unboxed_lines() {
  // The recogniser is looked for only when some line needs it, so a folder with all its boxes
  // given can be checked on a machine without tesseract.
  if (to_place_.empty()) return;
  const std::optional<TextRecogniser> recogniser = find_text_recogniser();
  if (!recogniser) {
    problem(to_place_.front().second.text_file,
            "finding the boxes of lines given without one needs the text recogniser tesseract; "
            "install the Debian package " +
                std::string(kRecogniserPackage) + ", or give each line its box");
    return;
  }
  std::vector<PageToPlace> pages;
  // The pages are moved out, which leaves only the question numbers usable in `to_place_`. Both
  // lists keep the same order, and the loop below relies on that to match page i with its
  // question.
  for (auto& [number, page] : to_place_) pages.push_back(std::move(page));
  place_page_lines(pages, *recogniser);
  const std::vector<PageTextRule>& rules = page_text_rules();
  for (size_t i = 0; i < pages.size(); ++i) {
    PageToPlace& page = pages[i];
    result_.problems.insert(result_.problems.end(), page.problems.begin(), page.problems.end());
    result_.found.insert(result_.found.end(), page.found.begin(), page.found.end());
    if (!page.problems.empty()) continue;
    // The search finds its question because `check_question` stores each one after queueing its
    // pages. Running this step any earlier would dereference the end of the list.
    QuestionFolder& question =
        *std::find_if(result_.package.questions.begin(), result_.package.questions.end(),
                      [&](const QuestionFolder& q) { return q.number == to_place_[i].first; });
    question.page_texts.push_back({page.rule.stem, passages_of(page.lines)});
    const auto order = [&](const PageText& text) {
      return std::find_if(rules.begin(), rules.end(),
                          [&](const PageTextRule& r) { return r.stem == text.stem; }) -
             rules.begin();
    };
    // A page placed here is appended last. If the first and third pages came with boxes and the
    // second was found here, the list reads 1, 3, 2 until this sort puts it back in the order of
    // the rules.
    std::sort(question.page_texts.begin(), question.page_texts.end(),
              [&](const PageText& a, const PageText& b) { return order(a) < order(b); });
  }
}

// Narration is made here, when publishing: a folder whose pages ask for it cannot be published
// on a machine that cannot speak.
void FolderChecker::check_narration_tools() {
  // Has to follow `place_unboxed_lines`, or a question whose only texts were waiting for boxes
  // would look as if it had none. Questions without page texts need no tools.
  for (const QuestionFolder& q : result_.package.questions) {
    if (q.page_texts.empty() || narration::find_narration_tools()) continue;
    problem(q.dir / (q.page_texts.front().stem + "_words.txt"),
            "narrating the page texts needs the speech synthesiser festival with its us-slt "
            "voice, sox and lame; install the Debian packages " +
                std::string(narration::kNarrationPackages));
    // One message is enough: the tools are lacking on the machine, not in a particular question.
    return;
  }
}

void FolderChecker::check_question(int number) {
  QuestionFolder question;
  question.number = number;
  question.dir = result_.package.root / ("q" + std::to_string(number));
  const std::map<std::string, EntryKind> entries = list_entries(question.dir);

  // The names that may occur in a question folder, including the optional pairs and page texts. A
  // new kind of file has to be added here too, or it is reported as not belonging.
  std::set<std::string> known = {"question.txt"};
  for (const PictureRule& rule : required_question_pictures()) known.insert(rule.file);
  for (int k = 1; k <= kPondrixesPerQuestion; ++k) {
    known.insert(pondrix_small_rule(k).file);
    known.insert(pondrix_large_rule(k).file);
  }
  for (const PageTextRule& rule : page_text_rules()) known.insert(rule.file);
  check_question_entries(question.dir, entries, known);

  if (entries.contains("question.txt")) {
    check_caption(question);
  } else {
    problem(question.dir / "question.txt", "is missing (the caption, one line of text)");
  }
  for (const PictureRule& rule : required_question_pictures()) {
    check_picture(question.dir, rule, entries);
  }
  check_pairs(question, entries);
  check_page_texts(question, entries);
  // Stored even when problems were found, so a package in the result is complete only if
  // `problems` is empty.
  result_.package.questions.push_back(std::move(question));
}

AuthorFolderCheck FolderChecker::run() {
  const fs::path& root = result_.package.root;
  std::error_code error;
  // The folder itself must not be a link either, and a path that does not exist ends here as well.
  if (!fs::is_directory(fs::symlink_status(root, error))) {
    problem(root, "is not a folder");
    return std::move(result_);
  }
  const std::map<std::string, EntryKind> entries = list_entries(root);
  // A missing manifest is left to `check_top_entries`, so that it is reported once.
  if (entries.contains("package.json")) check_manifest();
  check_picture(root, list_picture_rule(), entries);
  check_top_entries(entries);
  place_unboxed_lines();
  check_narration_tools();
  return std::move(result_);
}

}  // namespace

AuthorFolderCheck check_author_folder(const std::filesystem::path& source) {
  return FolderChecker(source).run();
}

}  // namespace pondrix::content
