#include "store/prepared_pictures.h"

#include <filesystem>
#include <system_error>

#include <SQLiteCpp/Statement.h>

#include "store/package_pictures.h"

namespace pondrix {
namespace {

constexpr const char* kFolder = "package_pictures";

std::string prepared_name(int64_t id, int64_t stamp) {
  return std::string(kFolder) + "/" + std::to_string(id) + "_" + std::to_string(stamp) + ".png";
}

}  // namespace

void prepare_package_pictures(SQLite::Database& db, px::Files& files,
                              const std::vector<PictureToPrepare>& packages) {
  SQLite::Statement stamp(db,
                          "SELECT stamp FROM block_picture WHERE id = ? AND active = 1 AND listed");
  for (const PictureToPrepare& package : packages) {
    stamp.bind(1, package.id);
    const bool listed = stamp.executeStep();
    const int64_t value = listed ? stamp.getColumn(0).getInt64() : 0;
    stamp.reset();
    if (!listed) continue;
    const auto png = decode_package_picture(*package.img);
    // Like the pictures themselves, these are made again from the database when lost.
    if (png)
      files.write_atomic(px::Root::temporary, prepared_name(package.id, value), *png,
                         px::WriteSync::replaceable);
  }
}

bool take_prepared_picture(px::Files& files, int64_t id, int64_t stamp, int n) {
  const auto from = files.path(px::Root::temporary, prepared_name(id, stamp));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(from, ec)) return false;
  // Another file system (the temporary directory elsewhere) cannot take a rename: the
  // picture is then decoded as if none were prepared.
  std::filesystem::rename(from, files.path(px::Root::documents, package_picture_name(n)), ec);
  if (!ec) return true;
  std::filesystem::remove(from, ec);
  return false;
}

void clear_prepared_pictures(px::Files& files) {
  files.remove_folder(px::Root::temporary, kFolder);
}

}  // namespace pondrix
