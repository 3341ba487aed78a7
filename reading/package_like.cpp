#include "reading/package_like.h"

#include "shell/app_content_client.h"
#include "store/package_store.h"

namespace pondrix {
namespace {

void thank_for_like(App& app) {
  app.platform.native().show_alert({"Pondrix", " Thanks for the like", {"OK"}});
}

// The count goes to the package the like was sent for, even when the reader has chosen
// another package before the answer came.
void count_like(App& app, const std::string& package) {
  add_package_like(app.platform.files(), package);
}

void send_like_request(App& app, const std::string& package) {
  app_content_client(app).update_likes(package, [&app, package](bool delivered) {
    if (!delivered) {
      app_content_client(app).show_offline_alert();
      return;
    }
    thank_for_like(app);
    count_like(app, package);
  });
}

}  // namespace

void send_package_like(App& app, std::string package, std::function<void()> on_sending) {
  app_content_client(app).probe(
      [&app, package = std::move(package), on_sending = std::move(on_sending)](bool online) {
        if (!online) {
          app_content_client(app).show_offline_alert();
          return;
        }
        if (on_sending) on_sending();
        send_like_request(app, package);
      });
}

}  // namespace pondrix
