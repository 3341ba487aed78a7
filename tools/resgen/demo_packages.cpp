// Writes each demo package as an author folder: what a maker hands to the content service's
// add-package command.
#include <string>

#include "tools/resgen/content.h"
#include "tools/resgen/families.h"
#include "tools/resgen/package_card.h"
#include "tools/resgen/page_voice.h"
#include "tools/resgen/question_art.h"

namespace resgen {

namespace {

namespace fs = std::filesystem;

// Pondrixes 1 to 4 of every question have a thumbnail that opens a large picture.
constexpr int kPairedPondrixes = 4;

// Where a package is written, and whether its page texts give their lines' boxes.
struct Folder {
  fs::path root;
  bool boxes = true;
};

// A page that is read aloud also gets its page text (words), for add-package to narrate.
template <typename Draw>
void png(const Folder& folder, const std::string& name, int w, int h, Draw draw,
         const std::string& words = "") {
  Canvas canvas(w, h, name);
  draw(canvas);
  write_png(canvas, folder.root / name, kExactPalette);
  if (!words.empty()) write_page_text(canvas, folder.root / words, folder.boxes);
}

template <typename Draw>
void jpeg(const Folder& folder, const std::string& name, int w, int h, Draw draw,
          const std::string& words = "") {
  Canvas canvas(w, h, name);
  draw(canvas);
  write_jpeg(canvas, folder.root / name);
  if (!words.empty()) write_page_text(canvas, folder.root / words, folder.boxes);
}

void write_question(const Folder& root, const std::string& dir, const QuestionContent& q) {
  write_bytes(root.root / dir / "question.txt", q.caption);
  png(root, dir + "index.png", 140, 140, [&](Canvas& c) { draw_portrait(c, q.subject, q.tint); });
  jpeg(root, dir + "bg.jpg", 768, 1024, [&](Canvas& c) { draw_question_backdrop(c, q); });
  png(
      root, dir + "question.png", 768, 924, [&](Canvas& c) { draw_question_page(c, q); },
      dir + "question_words.txt");
  for (int k = 1; k <= static_cast<int>(q.answers.size()); ++k) {
    const std::string stem = dir + "pondrix" + std::to_string(k);
    png(
        root, stem + ".png", 768, 824, [&](Canvas& c) { draw_pondrix(c, q, k - 1); },
        stem + "_words.txt");
    if (k > kPairedPondrixes) continue;
    png(root, stem + "_small.png", 150, 150,
        [&](Canvas& c) { draw_pondrix_thumbnail(c, q, k - 1); });
    jpeg(root, stem + "_large.jpg", 520, 834, [&](Canvas& c) { draw_pondrix(c, q, k - 1); });
  }
  jpeg(
      root, dir + "truth.jpg", 768, 5000, [&](Canvas& c) { draw_truth_poster(c, q); },
      dir + "truth_words.txt");
}

// Paths are given below the packages folder, package name first, so that each picture's strokes
// are seeded differently in the two packages.
// The card shows the first three questions' subjects, a package of fewer its emblem in
// their place.
void write_package(const Folder& packages, const DemoPackage& p) {
  const std::string name(p.name);
  write_bytes(packages.root / name / "package.json", "{\"name\": \"" + name + "\"}\n");
  const size_t count = p.questions.size();
  const std::string subtitle = std::to_string(count) + (count == 1 ? " question" : " questions");
  const auto subject = [&](size_t i) { return i < count ? p.questions[i].subject : p.emblem; };
  png(packages, name + "/list.png", 569, 627, [&](Canvas& c) {
    draw_package_card(c, {p.title, subtitle}, p.tint, {subject(0), subject(1), subject(2)});
  });
  for (std::size_t i = 0; i < p.questions.size(); ++i) {
    write_question(packages, name + "/q" + std::to_string(i + 1) + "/", p.questions[i]);
  }
}

}  // namespace

void make_demo_packages(const fs::path& packages) {
  for (const DemoPackage& p : demo_packages()) write_package({packages}, p);
}

void make_example_package(const fs::path& examples) {
  write_package({examples, false}, example_package());
}

}  // namespace resgen
