#pragma once
// The display tree as the driver's `tree` prints it and the test harness searches it:
// the shown scene (with the outgoing one during a slide), then the overlays, every
// node in drawing order with its bounds in content units after every transform.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/geometry.h"
#include "platform/node.h"
#include "platform/platform.h"

namespace pondrix {

struct TreeEntry {
  std::shared_ptr<px::Node> node;
  int depth = 0;
  std::string type;
  std::string name;
  px::Box bounds;
  bool visible = true;  // visible all the way up
  float alpha = 1;      // opacity after the ancestors'
  std::optional<std::string> image, text;
};

std::vector<TreeEntry> display_tree(px::Platform& platform);

// {"depth","type","name","x","y","w","h","visible","alpha","image","text"}; an empty
// name, no picture and no text print as null.
nlohmann::ordered_json to_json(const TreeEntry& entry);

}  // namespace pondrix
