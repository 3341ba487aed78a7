// fontconfig, loaded when a font file has to be looked up at run time (font_map.cpp)
// rather than when the app starts. The mapped fonts' files are normally known from the
// build, so a run may never need it; linked directly, it and the XML parser behind it
// would be mapped and relocated before main() runs all the same. These definitions
// stand in for the fontconfig functions the font map calls: the first call opens
// libfontconfig.so.1 and each forwards to the real function. Without the library no
// font is found, and text is drawn with the fallback the font library has for that.

#include <fontconfig/fontconfig.h>

#include "platform/library_on_demand.h"

namespace {

px::OnDemandLibrary libfontconfig("libfontconfig.so.1", "fonts cannot be looked up");

}  // namespace

extern "C" {

FcPattern*(FcPatternCreate)(void) {
  PX_REAL(libfontconfig, FcPatternCreate);
  return fn ? fn() : nullptr;
}

void(FcPatternDestroy)(FcPattern* pattern) {
  PX_REAL(libfontconfig, FcPatternDestroy);
  if (fn) fn(pattern);
}

FcBool(FcPatternAddString)(FcPattern* pattern, const char* object, const FcChar8* text) {
  PX_REAL(libfontconfig, FcPatternAddString);
  return fn ? fn(pattern, object, text) : FcFalse;
}

FcResult(FcPatternGetString)(const FcPattern* pattern, const char* object, int n, FcChar8** text) {
  PX_REAL(libfontconfig, FcPatternGetString);
  return fn ? fn(pattern, object, n, text) : FcResultNoMatch;
}

FcBool(FcConfigSubstitute)(FcConfig* config, FcPattern* pattern, FcMatchKind kind) {
  PX_REAL(libfontconfig, FcConfigSubstitute);
  return fn ? fn(config, pattern, kind) : FcFalse;
}

void(FcDefaultSubstitute)(FcPattern* pattern) {
  PX_REAL(libfontconfig, FcDefaultSubstitute);
  if (fn) fn(pattern);
}

FcPattern*(FcFontMatch)(FcConfig* config, FcPattern* pattern, FcResult* result) {
  PX_REAL(libfontconfig, FcFontMatch);
  if (fn) return fn(config, pattern, result);
  if (result != nullptr) *result = FcResultNoMatch;
  return nullptr;
}

}  // extern "C"
