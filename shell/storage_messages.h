#pragma once
// What the reader is told when the device has no room for what a download brings: by
// the download scene when an archive does not fit, and in the browser when its storage
// refused what the app wrote (the app then goes on from what the storage kept).

namespace pondrix {

inline constexpr const char* kNoSpaceMessage =
    "There is not enough free space on this device for this download";

}  // namespace pondrix
