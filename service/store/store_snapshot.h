#pragma once
// Everything a content store holds, as one consistent copy: what `migrate` reads from
// one backend and writes into another, ids and counters kept.

#include <cstdint>
#include <string>
#include <vector>

#include "service/store/content_store.h"

namespace pondrix::content {

struct SavedRegistration {
  DeviceRegistration registration;
  int64_t updated_at = 0;  // Unix seconds of the last save
};

struct StoreSnapshot {
  std::vector<PackageRecord> packages;  // by id, with their counters
  std::vector<OpenQuestion> open_questions;
  std::vector<SavedRegistration> registrations;
};

// The figures a copy is checked by: equal on both sides when nothing was lost.
struct SnapshotFigures {
  size_t packages = 0;
  int64_t likes = 0;
  int64_t downloads = 0;
  size_t open_questions = 0;
  size_t registrations = 0;

  bool operator==(const SnapshotFigures&) const = default;
};

SnapshotFigures figures_of(const StoreSnapshot& snapshot);

// What a store holds, counted by one statement of this text in SQLite and PostgreSQL
// alike: packages, likes, downloads, open questions, registrations.
inline constexpr const char* kStoredFigures =
    "SELECT (SELECT COUNT(*) FROM package), "
    "(SELECT CAST(COALESCE(SUM(likes), 0) AS BIGINT) FROM package_count), "
    "(SELECT CAST(COALESCE(SUM(downloads), 0) AS BIGINT) FROM package_count), "
    "(SELECT COUNT(*) FROM open_question), (SELECT COUNT(*) FROM device_registration)";

// Throws StoreError, naming what it holds, unless a store that holds `held` is empty:
// only an empty store takes a copy.
void refuse_unless_empty(const SnapshotFigures& held);
// Throws StoreError when a copy's figures, read back before its commit, are not its
// source's.
void refuse_unless_equal(const SnapshotFigures& copied, const SnapshotFigures& source);

}  // namespace pondrix::content
