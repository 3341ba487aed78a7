#pragma once
// The resources beyond the first frame's come as separate files beside the page
// (web_resources.js): one is fetched as soon as the app first asks for it, and what the
// current scene and the ones it leads to use follows in the background. Until a picture is
// here, it has the size the site lists for it, so a scene is laid out as it will look,
// and it draws as nothing; the canvas finds the file on the first frame after it
// arrives. Sounds wait in OnDemandAudio.

#include <string>

#include "platform/canvas.h"

namespace px {

// True when the site lists `file` (a full path) and it is not here yet; `picture` is
// its pixel size (0 by 0 for what is no picture). `needed_now` puts it first in line,
// else it comes in the background's order.
bool resource_on_its_way(const std::string& file, Size& picture, bool needed_now);

// After the first frame: the rest of the resources, in the order the scenes need them.
void fetch_resources_in_background();

// Picture sizes from the files, or from the site's list for the pictures on their way.
class OnDemandMetrics final : public Metrics {
 public:
  explicit OnDemandMetrics(Metrics& files) : files_(files) {}

  bool image_size(const std::string& file, Size& out) override;
  // Null until the picture is here.
  std::shared_ptr<const AlphaMask> image_alpha(const std::string& file) override {
    return files_.image_alpha(file);
  }
  Size measure_text(const TextStyle& style, const std::string& text) override {
    return files_.measure_text(style, text);
  }

 private:
  Metrics& files_;
};

}  // namespace px
