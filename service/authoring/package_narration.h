#pragma once
// The narration of every page text of a package, made before its archives are written. The
// synthesiser is a child program that uses one processor, so a few pages are narrated at once.

#include <map>
#include <string>
#include <vector>

#include "narration/narrator.h"
#include "service/authoring/author_folder.h"

namespace pondrix::content {

// By page stem ("pondrix3"), for one question.
using QuestionNarration = std::map<std::string, narration::PageNarration>;

// One entry per question of the package, in its order. Throws std::runtime_error naming the
// page text that could not be narrated.
std::vector<QuestionNarration> narrate_package(const AuthorPackage& package);

}  // namespace pondrix::content
