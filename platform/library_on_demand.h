#pragma once
// One shared library opened the first time one of its functions is called, for the
// stand-ins of curl_on_demand.cpp, zip_on_demand.cpp and fontconfig_on_demand.cpp. Each
// stand-in file keeps one OnDemandLibrary and looks every function up once with
// PX_REAL; without the library a lookup gives nullptr and the stand-in fails the way
// the library itself reports failure.

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace px {

class OnDemandLibrary {
 public:
  // `file`: the library's soname; `missing`: what its absence means, for the log line.
  constexpr OnDemandLibrary(const char* file, const char* missing)
      : file_(file), missing_(missing) {}

  template <class Fn>
  Fn function(const char* name) {
    void* handle = open();
    return handle != nullptr ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
  }

 private:
  void* open() {
    std::call_once(once_, [this] {
      handle_ = dlopen(file_, RTLD_NOW | RTLD_LOCAL);
      if (handle_ == nullptr) std::fprintf(stderr, "%s: %s\n", missing_, dlerror());
    });
    return handle_;
  }

  const char* file_;
  const char* missing_;
  std::once_flag once_;
  void* handle_ = nullptr;
};

}  // namespace px

// The real address of `name` in `library`, looked up once, as `fn`.
#define PX_REAL(library, name) static const auto fn = (library).function<decltype(&(name))>(#name)
