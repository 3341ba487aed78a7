/*
 * Starts a page's narration at once when neither of its files is still arriving, and otherwise
 * looks again on a repeating scene timer, then makes a single attempt.
 */
#include "reading/narration_on_arrival.h"

namespace pondrix {
namespace {

constexpr int64_t kLookEveryMs = 100;

// Both files are asked for: neither waits for the other.
bool on_its_way(App& app, const VoiceFiles& files, bool now) {
  const px::Files& disk = app.platform.files();
  // Empty names are skipped, so two empty names give false and lead straight to the start.
  bool coming = false;
  for (const std::string* file : {&files.timing, &files.sound})
    if (!file->empty() && disk.arriving(files.root, *file, now)) coming = true;
  return coming;
}

}  // namespace

void start_narration_when_here(App& app, px::SceneScope& scene, const VoiceFiles& files,
                               const std::shared_ptr<px::Image>& picture,
                               const PageNarration::Connect& connect, NarrationReady ready) {
  std::weak_ptr<px::Image> weak_picture = picture;
  auto start = [&app, &scene, files, weak_picture, connect, ready] {
    // Waiting does not keep the picture alive, and one still owned elsewhere may have been
    // detached, hence both checks.
    auto shown = weak_picture.lock();
    if (!shown || !shown->parent()) return;
    if (auto narration = PageNarration::start(app, scene, files, shown, connect)) ready(narration);
  };
  if (!on_its_way(app, files, true)) {
    start();
    return;
  }
  // The id is known only after the callback is built, so both share this cell.
  auto look = std::make_shared<px::TimerId>(0);
  *look = scene.timers().every(kLookEveryMs, [&app, &scene, files, look, start] {
    if (on_its_way(app, files, false)) return;
    scene.timers().cancel(*look);
    start();
  });
}

}  // namespace pondrix
