/*
 * Reduces a snapshot to counts and sums, and holds the two checks that guard a copy. They compare
 * only the figures passed in and touch no database; a throw is their whole effect. Their messages
 * say that nothing was written, which holds only if the caller tests emptiness before its first
 * write and equality while it can still roll back.
 */
#include "service/store/store_snapshot.h"

#include <string>

namespace pondrix::content {

SnapshotFigures figures_of(const StoreSnapshot& snapshot) {
  SnapshotFigures figures;
  figures.packages = snapshot.packages.size();
  for (const PackageRecord& package : snapshot.packages) {
    figures.likes += package.likes;
    figures.downloads += package.downloads;
  }
  figures.open_questions = snapshot.open_questions.size();
  figures.registrations = snapshot.registrations.size();
  return figures;
}

namespace {

// Only exactly 1 takes the singular, so an empty table reads "0 packages".
std::string counted(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string described(const SnapshotFigures& figures) {
  return std::to_string(figures.packages) + " packages, " + std::to_string(figures.likes) +
         " likes, " + std::to_string(figures.downloads) + " downloads, " +
         std::to_string(figures.open_questions) + " open questions, " +
         std::to_string(figures.registrations) + " registrations";
}

}  // namespace

void refuse_unless_empty(const SnapshotFigures& held) {
  // Likes and downloads are not consulted: counters alone do not make a store count as filled.
  if (held.packages == 0 && held.open_questions == 0 && held.registrations == 0) return;
  throw StoreError("the store to copy into already holds " +
                   counted(held.packages, "package", "packages") + ", " +
                   counted(held.open_questions, "open question", "open questions") + " and " +
                   counted(held.registrations, "push registration", "push registrations") +
                   "; a copy goes only into an empty store, and nothing was written");
}

void refuse_unless_equal(const SnapshotFigures& copied, const SnapshotFigures& source) {
  if (copied == source) return;
  throw StoreError("the copy would hold " + described(copied) + " where the source holds " +
                   described(source) + "; it was rolled back, and nothing was written");
}

}  // namespace pondrix::content
