// libzip, loaded by the first extraction rather than when the app starts. Linked
// directly, libzip brings libcrypto with it, the largest library of the process (some
// 21,000 relocations), all resolved before main() runs and long before anything is
// unpacked. These definitions stand in for the libzip functions the extractor calls:
// the first call of any of them opens libzip.so.4 and each forwards to the real
// function. A program that links libzip itself (the content service) gets the same
// library, already loaded. Without the library, opening an archive fails with a
// libzip error code and nothing is extracted.

#include <zip.h>

#include "platform/library_on_demand.h"

namespace {

px::OnDemandLibrary libzip("libzip.so.4", "archives unavailable");

constexpr const char* kUnavailable = "the archive library could not be loaded";

}  // namespace

extern "C" {

zip_t*(zip_open)(const char* path, int flags, int* error) {
  PX_REAL(libzip, zip_open);
  if (fn) return fn(path, flags, error);
  if (error != nullptr) *error = ZIP_ER_INTERNAL;
  return nullptr;
}

void(zip_discard)(zip_t* archive) {
  PX_REAL(libzip, zip_discard);
  if (fn) fn(archive);
}

const char*(zip_strerror)(zip_t* archive) {
  PX_REAL(libzip, zip_strerror);
  return fn ? fn(archive) : kUnavailable;
}

zip_int64_t(zip_get_num_entries)(zip_t* archive, zip_flags_t flags) {
  PX_REAL(libzip, zip_get_num_entries);
  return fn ? fn(archive, flags) : -1;
}

const char*(zip_get_name)(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
  PX_REAL(libzip, zip_get_name);
  return fn ? fn(archive, index, flags) : nullptr;
}

int(zip_stat_index)(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* st) {
  PX_REAL(libzip, zip_stat_index);
  return fn ? fn(archive, index, flags, st) : -1;
}

int(zip_file_get_external_attributes)(zip_t* archive, zip_uint64_t index, zip_flags_t flags,
                                      zip_uint8_t* made_on, zip_uint32_t* attributes) {
  PX_REAL(libzip, zip_file_get_external_attributes);
  return fn ? fn(archive, index, flags, made_on, attributes) : -1;
}

zip_file_t*(zip_fopen_index)(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
  PX_REAL(libzip, zip_fopen_index);
  return fn ? fn(archive, index, flags) : nullptr;
}

zip_int64_t(zip_fread)(zip_file_t* file, void* buffer, zip_uint64_t size) {
  PX_REAL(libzip, zip_fread);
  return fn ? fn(file, buffer, size) : -1;
}

int(zip_fclose)(zip_file_t* file) {
  PX_REAL(libzip, zip_fclose);
  return fn ? fn(file) : ZIP_ER_INTERNAL;
}

const char*(zip_file_strerror)(zip_file_t* file) {
  PX_REAL(libzip, zip_file_strerror);
  return fn ? fn(file) : kUnavailable;
}

void(zip_error_init_with_code)(zip_error_t* error, int code) {
  PX_REAL(libzip, zip_error_init_with_code);
  if (fn) {
    fn(error, code);
    return;
  }
  error->zip_err = code;
  error->sys_err = 0;
  error->str = nullptr;
}

const char*(zip_error_strerror)(zip_error_t* error) {
  PX_REAL(libzip, zip_error_strerror);
  return fn ? fn(error) : kUnavailable;
}

void(zip_error_fini)(zip_error_t* error) {
  PX_REAL(libzip, zip_error_fini);
  if (fn) fn(error);
}

}  // extern "C"
