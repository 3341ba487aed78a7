#include "store/seed_packages.h"

#include <cctype>
#include <iostream>
#include <optional>
#include <string>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

namespace pondrix {
namespace {

constexpr uint64_t kMaxSeedPictureBytes = 4u << 20;

std::optional<std::string> read_seed_picture(const px::Files& files, std::string_view resource) {
  auto text = files.read(px::Root::resources, std::string(resource), kMaxSeedPictureBytes);
  if (!text) return std::nullopt;
  while (!text->empty() && std::isspace(static_cast<unsigned char>(text->back()))) {
    text->pop_back();
  }
  return text;
}

void insert_seed(SQLite::Database& db, const SeedPackage& seed, const std::string& picture) {
  // hasdownload stays null: the seed rows are told apart by name and place, not by mark.
  SQLite::Statement insert(db,
                           "INSERT OR IGNORE INTO block (id, name, img, likes, downloads, active) "
                           "VALUES (?, ?, ?, ?, ?, 1)");
  insert.bind(1, seed.id);
  insert.bind(2, std::string(seed.name));
  insert.bind(3, picture);
  insert.bind(4, std::string(seed.likes));
  insert.bind(5, std::string(seed.downloads));
  insert.exec();
}

}  // namespace

void insert_seed_packages(SQLite::Database& db, const px::Files& files) {
  for (const SeedPackage& seed : kSeedPackages) {
    // A row seeded without its picture would stay unlisted for good; leave it for a
    // later launch whose resources are complete.
    const auto picture = read_seed_picture(files, seed.picture_resource);
    if (!picture) {
      std::clog << "store: seed picture " << seed.picture_resource << " missing\n";
      continue;
    }
    try {
      insert_seed(db, seed, *picture);
    } catch (const SQLite::Exception& e) {
      std::clog << "store: seeding " << seed.name << " failed: " << e.what() << '\n';
    }
  }
}

}  // namespace pondrix
