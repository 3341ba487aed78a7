# The libraries of the browser build, made by scripts/web/build-deps from Debian's
# source packages into one prefix. They get the names the native build's package
# lookups give, so the folders' CMake files link them unchanged.
set(PONDRIX_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
  "Install prefix of the browser build's libraries (scripts/web/build-deps)")

function(pondrix_web_library target)
  set(files)
  foreach(name ${ARGN})
    set(file "${PONDRIX_WEB_DEPS}/lib/lib${name}.a")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${file} is missing: run scripts/web/build-deps first")
    endif()
    list(APPEND files "${file}")
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE
    "${PONDRIX_WEB_DEPS}/include/SDL2" "${PONDRIX_WEB_DEPS}/include")
  target_link_libraries(${target} INTERFACE ${files})
endfunction()

# Static libraries are linked in this order: each one before those it uses.
pondrix_web_library(SDL2::SDL2 SDL2_mixer SDL2_image SDL2_ttf freetype SDL2)
foreach(target SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(${target} INTERFACE SDL2::SDL2)
endforeach()
add_library(pondrix_sdl INTERFACE)
target_link_libraries(pondrix_sdl INTERFACE SDL2::SDL2)
pondrix_web_library(libzip::zip zip z)
pondrix_web_library(ZLIB::ZLIB z)
pondrix_web_library(SQLiteCpp SQLiteCpp sqlite3)
add_library(SQLite::SQLite3 INTERFACE IMPORTED GLOBAL)
target_link_libraries(SQLite::SQLite3 INTERFACE SQLiteCpp)
# Served by the browser (fetch, the page's fonts folder) or not needed there.
foreach(target CURL::libcurl Fontconfig::Fontconfig Threads::Threads)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${PONDRIX_WEB_DEPS}/include")

# Failures inside the app and SQLiteCpp are reported by throwing; emscripten drops
# catch blocks unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The release build is made for size: the browser fetches the code before the first
# frame, and a frame of the app costs well under a millisecond of it. The link takes
# these flags too, so wasm-opt runs at its size level.
string(REPLACE "-O3" "-Oz" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
string(REPLACE "-O3" "-Oz" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
# Link-time optimisation over the app's own code drops another 4 % of the wasm (the
# libraries of build-deps are plain objects and are linked as they are).
add_compile_options($<$<CONFIG:Release>:-flto>)
add_link_options($<$<CONFIG:Release>:-flto>)
