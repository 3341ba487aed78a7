#pragma once
// The advertising service. No screen shows a banner, so hiding one has nothing to do;
// the call is kept so a device backend with a real service has its seam.

namespace px {

class Ads {
 public:
  void hide_banner() { hide_requests_++; }
  int hide_requests() const { return hide_requests_; }

 private:
  int hide_requests_ = 0;
};

}  // namespace px
