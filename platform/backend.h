#pragma once
// What every backend gives the composition root: whether it can run, the text metrics
// and the audio that the platform is made on, and the call that connects the backend to
// that platform (opening addresses, the audio clock, the device facts it knows). A
// backend hands its own parts to this face once, when it is made.

#include <optional>
#include <string>

#include "platform/audio.h"
#include "platform/canvas.h"

namespace px {

class Platform;

class Backend {
 public:
  virtual ~Backend() = default;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // False when the backend cannot draw; error() says why.
  bool ok() const { return !failure_; }
  std::string error() const { return failure_.value_or(""); }

  Metrics& metrics() { return metrics_; }
  Audio& audio() { return audio_; }

  // Connects the backend to the platform made on its metrics and audio; called once,
  // before the app is made on that platform.
  virtual void attach(Platform& platform) = 0;

 protected:
  Backend(Metrics& metrics, Audio& audio) : metrics_(metrics), audio_(audio) {}
  // From the backend's constructor, when it cannot draw.
  void cannot_draw(std::string why) { failure_ = std::move(why); }

 private:
  Metrics& metrics_;
  Audio& audio_;
  std::optional<std::string> failure_;
};

}  // namespace px
