#pragma once
// SDL_image and SDL_ttf are process-wide libraries; every backend holds one of these
// guards, and the last one to go shuts them down.

namespace px {

class SdlLibraries {
 public:
  SdlLibraries();
  ~SdlLibraries();
  SdlLibraries(const SdlLibraries&) = delete;
  SdlLibraries& operator=(const SdlLibraries&) = delete;

  // False when SDL_ttf could not start; text is then not drawn.
  bool text_ready() const { return text_ready_; }

 private:
  bool text_ready_ = false;
};

}  // namespace px
