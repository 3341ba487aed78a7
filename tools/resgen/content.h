#pragma once

#include <string_view>
#include <vector>

#include "tools/resgen/colour.h"
#include "tools/resgen/motif.h"

namespace resgen {

// One child's imaginative answer: the words, the thing drawn beside the subject, and the
// signature ("Mia, 7").
struct Answer {
  std::string_view text;
  Motif prop;
  std::string_view artist;
};

// One panel of a truth poster: a correct fact and the little picture beside it.
struct Fact {
  std::string_view text;
  Motif icon;
};

// Everything drawn for one question, whether it ships with the app or in a demo package.
struct QuestionContent {
  std::string_view caption;
  Motif subject;
  Colour tint;  // the question's own colour: paper, frames and headings
  std::string_view truth_title;
  std::vector<Answer> answers;
  std::vector<Fact> facts;
};

struct BuiltinQuestion {
  std::string_view folder;  // resource folder, ending in "/"
  QuestionContent content;
};

// The eleven questions of the built-in package, in chapter-index order.
const std::vector<BuiltinQuestion>& builtin_questions();

struct DemoPackage {
  std::string_view name;
  std::string_view title;  // on the packages-screen picture
  Motif emblem;
  Colour tint;
  std::vector<QuestionContent> questions;
};

// The two demo packages that the content service publishes from their author folders.
const std::vector<DemoPackage>& demo_packages();

// The author's folder that service/AUTHORING.md works through: one question, and page
// texts that give their lines without boxes, for the authoring tool to find.
const DemoPackage& example_package();

}  // namespace resgen
