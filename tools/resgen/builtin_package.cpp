// Writes the built-in package's pictures into their resource folders, each page that carries
// text with its narration beside it.
#include <string>

#include "tools/resgen/content.h"
#include "tools/resgen/families.h"
#include "tools/resgen/page_voice.h"
#include "tools/resgen/question_art.h"

namespace resgen {

namespace {

namespace fs = std::filesystem;

// Each picture is seeded by its path below the resources, so every folder's pdx1.png differs.
void write_question(const fs::path& res, const BuiltinQuestion& bq, int number) {
  const std::string folder(bq.folder);
  const QuestionContent& q = bq.content;
  {
    const std::string name = folder + "background.png";
    Canvas canvas(768, 1024, name);
    draw_question_backdrop(canvas, q);
    write_png(canvas, res / name, kLoosePalette);
  }
  {
    const std::string name = folder + "home.png";
    Canvas canvas(768, 874, name);
    draw_question_page(canvas, q);
    write_png(canvas, res / name, kLoosePalette);
    write_narration(canvas, res / (folder + "home_voice"));
  }
  for (std::size_t k = 0; k < q.answers.size(); ++k) {
    const std::string stem = folder + "pdx" + std::to_string(k + 1);
    const std::string name = stem + ".png";
    Canvas canvas(718, 824, name);
    draw_pondrix(canvas, q, static_cast<int>(k));
    write_png(canvas, res / name, kLoosePalette);
    write_narration(canvas, res / (stem + "_voice"));
  }
  {
    const std::string name = folder + "truth1.png";
    Canvas canvas(768, 3000, name);
    draw_truth_poster(canvas, q);
    write_png(canvas, res / name, kLoosePalette);
    write_narration(canvas, res / (folder + "truth1_voice"));
  }
  {
    const std::string name = "Free Ch Img/Index Img/ch" + std::to_string(number) + ".png";
    Canvas canvas(140, 140, name);
    draw_portrait(canvas, q.subject, q.tint);
    write_png(canvas, res / name, kLoosePalette);
  }
}

}  // namespace

void make_builtin_package(const fs::path& res) {
  int number = 1;
  for (const BuiltinQuestion& q : builtin_questions()) write_question(res, q, number++);
}

}  // namespace resgen
