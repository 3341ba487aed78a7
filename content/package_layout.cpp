/*
 * Puts together the relative paths, archive names and address parts of a package from its name and
 * numbers. Two stems, index_stem and question_stem, name the unpacked folders and, with ".zip"
 * added, the archives, so a folder and its archive stay in step. Names and numbers pass through
 * `valid` before a path is built, either in the public function or in the helper it calls, and a
 * refusal travels up as nullopt.
 */
#include "content/package_layout.h"

#include "content/package_name.h"
#include "content/url_encoding.h"
#include "store/question_key.h"

namespace pondrix::layout {
namespace {

std::string index_stem(std::string_view name) {
  return std::string(name) + "_index";
}

// The stem is the store's question key, so a change to question_key's text would also rename the
// folders, the archives and their addresses.
std::string question_stem(std::string_view name, int question) {
  return question_key(name, std::to_string(question));
}

// The defaults of 1 pass the number checks, so functions without a question or `k` check the name
// alone.
bool valid(std::string_view name, int question = 1, int k = 1) {
  return is_safe_package_name(name) && question >= 1 && k >= 1;
}

// A file of question N's folder: `<name>_pdx<N>/<N><suffix>`.
Path question_file(std::string_view name, int question, const std::string& suffix) {
  if (!valid(name, question)) return std::nullopt;
  return question_stem(name, question) + "/" + std::to_string(question) + suffix;
}

// A narration file of question N's folder: `<name>_pdx<N>/<stem>_voice<ext>`.
Path voice_file(std::string_view name, int question, const std::string& stem, const char* ext) {
  if (!valid(name, question)) return std::nullopt;
  return question_stem(name, question) + "/" + stem + "_voice" + ext;
}

// Checks `k` here because question_file sees it only as text. Question 3, `k` 2 and "ks.png" make
// the suffix "dx2ks.png", and question_file puts the 3 in front: `<name>_pdx3/3dx2ks.png`.
Path pondrix_file(std::string_view name, int question, int k, const char* suffix) {
  if (!valid(name, question, k)) return std::nullopt;
  return question_file(name, question, "dx" + std::to_string(k) + suffix);
}

}  // namespace

Path index_folder(std::string_view name) {
  if (!valid(name)) return std::nullopt;
  return index_stem(name);
}

Path index_csv_file_name(std::string_view name) {
  if (!valid(name)) return std::nullopt;
  return index_stem(name) + ".csv";
}

Path index_csv(std::string_view name) {
  if (!valid(name)) return std::nullopt;
  return index_stem(name) + "/" + index_stem(name) + ".csv";
}

Path index_picture(std::string_view name, int question) {
  if (!valid(name, question)) return std::nullopt;
  return index_stem(name) + "/" + index_stem(name) + std::to_string(question) + ".png";
}

Path question_folder(std::string_view name, int question) {
  if (!valid(name, question)) return std::nullopt;
  return question_stem(name, question);
}

Path question_background(std::string_view name, int question) {
  return question_file(name, question, "bg.jpg");
}

Path question_page(std::string_view name, int question) {
  return question_file(name, question, "lp.png");
}

Path pondrix_page(std::string_view name, int question, int k) {
  return pondrix_file(name, question, k, ".png");
}

Path pondrix_thumbnail(std::string_view name, int question, int k) {
  return pondrix_file(name, question, k, "ks.png");
}

Path pondrix_large(std::string_view name, int question, int k) {
  return pondrix_file(name, question, k, "kb.jpg");
}

Path truth_page(std::string_view name, int question) {
  return question_file(name, question, "truth.jpg");
}

Path question_voice(std::string_view name, int question, const char* ext) {
  return voice_file(name, question, "question", ext);
}

Path pondrix_voice(std::string_view name, int question, int k, const char* ext) {
  // voice_file checks the name and the question but not `k`. Unlike the pictures, the file name
  // carries no question number: question 3, `k` 2 and ".mp3" give
  // `<name>_pdx3/pondrix2_voice.mp3`.
  if (k < 1) return std::nullopt;
  return voice_file(name, question, "pondrix" + std::to_string(k), ext);
}

Path truth_voice(std::string_view name, int question, const char* ext) {
  return voice_file(name, question, "truth", ext);
}

Path index_archive(std::string_view name) {
  if (!valid(name)) return std::nullopt;
  return index_stem(name) + ".zip";
}

Path question_archive(std::string_view name, int question) {
  if (!valid(name, question)) return std::nullopt;
  return question_stem(name, question) + ".zip";
}

Path index_archive_url_path(std::string_view name) {
  const auto file = index_archive(name);
  if (!file) return std::nullopt;
  // The parts are encoded one by one and joined afterwards, so the "/" stays a separator. The name
  // needs no check of its own, as index_archive has already refused a bad one.
  return percent_encode(name) + "/" + percent_encode(*file);
}

Path question_archive_url_path(std::string_view name, int question) {
  const auto file = question_archive(name, question);
  if (!file) return std::nullopt;
  return percent_encode(name) + "/" + percent_encode(*file);
}

}  // namespace pondrix::layout
