/*
 * Flattens the platform's node trees into one list of entries and turns an entry into JSON for
 * printing. display_tree runs walk over the scene view and then over the native overlay, appending
 * to the same list. The numbers stay unrounded in the list; to_json rounds them.
 */
#include "app/driver/display_tree.h"

#include <cmath>

namespace pondrix {

namespace {

// Depth first, with the parent ahead of its children, so a node's subtree directly follows it at
// greater depths.
void walk(const std::shared_ptr<px::Node>& node, int depth, std::vector<TreeEntry>& out) {
  out.push_back(TreeEntry{
      .node = node,
      .depth = depth,
      .type = node->type_name(),
      .name = node->name,
      .bounds = node->world_bounds(),
      .visible = node->world_visible(),
      .alpha = node->world_alpha(),
      .image = node->image_label(),
      .text = node->text_label(),
  });
  if (const auto* children = node->child_list())
    for (const auto& child : *children) walk(child, depth + 1, out);
}

// When no shared_ptr owns the layer, lock() gives null and the layer adds no entries.
void walk_layer(px::Group& layer, std::vector<TreeEntry>& out) {
  if (auto root = layer.weak_from_this().lock()) walk(root, 0, out);
}

// Bounds to hundredths and opacity to thousandths: enough for layout checks, without
// the noise of float arithmetic.
double rounded(float v, double per_unit) {
  // Scaled as a double: 12.346 at 100 per unit becomes round(1234.6) / 100 = 12.35.
  return std::round(double(v) * per_unit) / per_unit;
}

nlohmann::ordered_json text_or_null(const std::optional<std::string>& s) {
  if (!s) return nullptr;
  return *s;
}

}  // namespace

std::vector<TreeEntry> display_tree(px::Platform& platform) {
  std::vector<TreeEntry> out;
  walk_layer(platform.scenes().view(), out);
  walk_layer(platform.native().overlay(), out);
  return out;
}

nlohmann::ordered_json to_json(const TreeEntry& e) {
  return {
      {"depth", e.depth},
      {"type", e.type},
      {"name", e.name.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(e.name)},
      {"x", rounded(e.bounds.x, 100)},
      {"y", rounded(e.bounds.y, 100)},
      {"w", rounded(e.bounds.w, 100)},
      {"h", rounded(e.bounds.h, 100)},
      {"visible", e.visible},
      {"alpha", rounded(e.alpha, 1000)},
      {"image", text_or_null(e.image)},
      {"text", text_or_null(e.text)},
  };
}

}  // namespace pondrix
