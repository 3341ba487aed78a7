#include "service/store/store_snapshot.h"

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

}  // namespace pondrix::content
