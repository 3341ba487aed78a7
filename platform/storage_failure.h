#pragma once
// Why a download or an extraction could not be stored on the device, as opposed to
// the network failing or the archive being refused: the reader is told which it was.

#include <cerrno>

namespace px {

enum class StorageFailure {
  none,          // not a storage failure (or no failure at all)
  no_space,      // the disk or the folder is full
  too_large,     // over a size bound of the app's own
  cannot_write,  // any other failure to create, write or move a file
};

// The failure that the errno of a failed file operation stands for.
inline StorageFailure storage_failure_of(int error_number) {
  return error_number == ENOSPC || error_number == EDQUOT ? StorageFailure::no_space
                                                          : StorageFailure::cannot_write;
}

}  // namespace px
