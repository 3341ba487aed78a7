#pragma once
// The two package rows seeded at every start-up. Each insert is refused when its id is
// already stored, so only the first launch writes them and later launches keep
// whatever counts have been stored since.

#include <cstdint>
#include <string_view>

#include <SQLiteCpp/Database.h>

#include "platform/files.h"
#include "store/builtin_package.h"

namespace pondrix {

struct SeedPackage {
  int64_t id;
  std::string_view name;
  std::string_view picture_resource;  // Base64 text of the package's PNG picture
  std::string_view likes;
  std::string_view downloads;
};

inline constexpr SeedPackage kSeedPackages[] = {
    {1, kBuiltinPackageName, "seed/2013free.b64", "128", "512"},
    {2, kContestPackageName, "seed/pdx_comp.b64", "0", "0"},
};

void insert_seed_packages(SQLite::Database& db, const px::Files& files);

}  // namespace pondrix
