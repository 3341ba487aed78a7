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

}  // namespace pondrix::content
