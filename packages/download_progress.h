#pragma once
// What the download scene shows of the work under way, on the band its loading picture
// leaves bare below the turtle: a bar of the bytes received, the words for them ("1.2 MB
// of 4.0 MB" once the archive's length is known, "1.2 MB" before), and, while every
// question of a package is fetched, which question it is at ("Question 3 of 40"), the bar
// then standing for the whole package.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/nodes.h"
#include "shell/app.h"

namespace pondrix {

// `bytes` received of `total` (0: not known) in megabytes of 1,000,000 bytes, to one
// decimal place.
std::string received_text(uint64_t bytes, uint64_t total);

class DownloadProgress {
 public:
  // Inserts its nodes into `view`, over what it holds: an empty bar and no words yet.
  DownloadProgress(App& app, px::Group& view);

  // The archive under way has brought `bytes` of `total` (0 while it is not known).
  void archive(uint64_t bytes, uint64_t total);
  // Question `k` (from 1) of the `count` being fetched is under way, from its first byte.
  void question(int k, int count);

 private:
  void show_bar(double fraction);

  App& app_;
  std::shared_ptr<px::RectNode> bar_;
  std::shared_ptr<px::Text> bytes_, count_;
  int question_ = 0, questions_ = 0;  // 0 of 0: one archive alone
};

}  // namespace pondrix
