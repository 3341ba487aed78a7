/*
 * Holds the fixed table of built-in questions, each a resource folder ending in a slash with its
 * caption, and hands it out by reference.
 */
#include "store/builtin_package.h"

namespace pondrix {

// The table has static storage, so the reference stays valid for the whole run. An entry beyond
// `kBuiltinQuestionCount` fails to compile, while one too few leaves a value-initialised entry at
// the end.
const std::array<BuiltinQuestion, kBuiltinQuestionCount>& builtin_questions() {
  // Folder names are case-sensitive, as the resources are laid out.
  static constexpr std::array<BuiltinQuestion, kBuiltinQuestionCount> questions = {{
      {"Free Ch Img/Zebra/", "Why does a zebra have stripes ?"},
      {"Free Ch Img/Lion/", "Why does a lion roar ?"},
      {"Free Ch Img/Snake/", "Why does a snake flick its tongue ?"},
      {"Free Ch Img/turtle/", "Why does a turtle have a shell ?"},
      {"Free Ch Img/Rabbit/", "Why does a rabbit have long ears ?"},
      {"Free Ch Img/kangaroo/", "Why does a kangaroo have a pouch ?"},
      {"Free Ch Img/Rhinoceros/", "Why does a rhinoceros have a horn ?"},
      {"Free Ch Img/camel/", "Why does a camel have a hump ?"},
      {"Free Ch Img/elephant/", "Why does an elephant have a trunk ?"},
      {"Free Ch Img/giraffe/", "Why does a giraffe have a long neck ?"},
      {"Free Ch Img/hedgehogs/", "Why does a hedgehog have spikes ?"},
  }};
  return questions;
}

}  // namespace pondrix
