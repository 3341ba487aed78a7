// fontconfig, loaded when a font file has to be looked up at run time (font_map.cpp)
// rather than when the app starts. The mapped fonts' files are normally known from the
// build, so a run may never need it; linked directly, it and the XML parser behind it
// would be mapped and relocated before main() runs all the same. These definitions
// stand in for the fontconfig functions the font map calls: the first call opens
// libfontconfig.so.1 and each forwards to the real function. Without the library no
// font is found, and text is drawn with the fallback the font library has for that.

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <mutex>

namespace {

void* library() {
  static void* handle = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    handle = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) std::fprintf(stderr, "fonts cannot be looked up: %s\n", dlerror());
  });
  return handle;
}

template <class Fn>
Fn real(const char* name) {
  void* handle = library();
  return handle != nullptr ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
}

// Each function's real address, looked up once.
#define PX_REAL(name) static const auto fn = real<decltype(&(name))>(#name)

}  // namespace

extern "C" {

FcPattern*(FcPatternCreate)(void) {
  PX_REAL(FcPatternCreate);
  return fn ? fn() : nullptr;
}

void(FcPatternDestroy)(FcPattern* pattern) {
  PX_REAL(FcPatternDestroy);
  if (fn) fn(pattern);
}

FcBool(FcPatternAddString)(FcPattern* pattern, const char* object, const FcChar8* text) {
  PX_REAL(FcPatternAddString);
  return fn ? fn(pattern, object, text) : FcFalse;
}

FcResult(FcPatternGetString)(const FcPattern* pattern, const char* object, int n, FcChar8** text) {
  PX_REAL(FcPatternGetString);
  return fn ? fn(pattern, object, n, text) : FcResultNoMatch;
}

FcBool(FcConfigSubstitute)(FcConfig* config, FcPattern* pattern, FcMatchKind kind) {
  PX_REAL(FcConfigSubstitute);
  return fn ? fn(config, pattern, kind) : FcFalse;
}

void(FcDefaultSubstitute)(FcPattern* pattern) {
  PX_REAL(FcDefaultSubstitute);
  if (fn) fn(pattern);
}

FcPattern*(FcFontMatch)(FcConfig* config, FcPattern* pattern, FcResult* result) {
  PX_REAL(FcFontMatch);
  if (fn) return fn(config, pattern, result);
  if (result != nullptr) *result = FcResultNoMatch;
  return nullptr;
}

}  // extern "C"
