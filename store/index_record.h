#pragma once
// One record of a package's index CSV: the fields of one question as the package
// lists them. The CSV reader in packages/ produces it and the store imports it.

#include <string>

namespace pondrix {

struct IndexRecord {
  std::string number;    // field 1: the question's position N
  std::string package;   // field 2: the package name
  std::string picture;   // field 3
  std::string question;  // field 4: the caption
  std::string type_que;  // field 5
  std::string active;    // field 6
};

}  // namespace pondrix
