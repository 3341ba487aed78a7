# The browser app: pondrix.js, pondrix.wasm and pondrix.data (the fonts and the
# resources of the first frame, loaded before it) beside the page, in <build>/web-app.
# scripts/web/build adds the other resources as files of their own.
set(PONDRIX_WEB_OUT "${CMAKE_BINARY_DIR}/web-app")

add_executable(pondrix ${CMAKE_SOURCE_DIR}/app/pondrix_web_main.cpp
  ${CMAKE_SOURCE_DIR}/app/driver/web_driver.cpp)
target_link_libraries(pondrix PRIVATE pondrix_app_core pondrix_sdl pondrix_warnings)
set_target_properties(pondrix PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${PONDRIX_WEB_OUT}")

# The browser has no fontconfig: the files of the families the font table of
# platform/backends/sdl/font_map.cpp names are looked up here, on the build machine,
# and packed as /fonts/<family>-<style>.ttf.
set(PONDRIX_WEB_FONTS "Liberation Sans:Regular" "Cabin Sketch:Regular" "TeX Gyre Heros Cn:Bold"
  "DejaVu Sans:Bold")
set(fonts_dir "${CMAKE_BINARY_DIR}/web-fonts")
file(MAKE_DIRECTORY "${fonts_dir}")
foreach(font ${PONDRIX_WEB_FONTS})
  string(REPLACE ":" ";" parts "${font}")
  list(GET parts 0 family)
  list(GET parts 1 style)
  execute_process(COMMAND fc-match -f "%{file}" "${family}:style=${style}"
    OUTPUT_VARIABLE file RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${file}")
    message(FATAL_ERROR "No font file for ${family} ${style}: install the font packages of scripts/deps.sh")
  endif()
  configure_file("${file}" "${fonts_dir}/${family}-${style}.ttf" COPYONLY)
endforeach()

set(resources "${CMAKE_SOURCE_DIR}/resources")
set(first_frame_list "${CMAKE_SOURCE_DIR}/platform/backends/web/first_frame_resources.txt")
file(STRINGS "${first_frame_list}" first_frame REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${first_frame_list}")
set(preloads)
foreach(entry ${first_frame})
  list(APPEND preloads "SHELL:--preload-file ${resources}/${entry}@/resources/${entry}")
endforeach()
# What SDL2's browser code and the backend's script call, which emscripten adds only
# for its own SDL2 port.
set(library_funcs "${CMAKE_BINARY_DIR}/web-library-funcs.json")
file(WRITE "${library_funcs}" "[\"$autoResumeAudioContext\", \"$dynCall\", \"$stringToNewUTF8\"]\n")
# The backend's script: its parts first, then pondrix_web.js, which puts them together.
set(web_scripts web_fetch.js web_storage.js web_resources.js pondrix_web.js)
set(web_script_options)
set(web_script_files)
foreach(script ${web_scripts})
  list(APPEND web_script_options "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/platform/backends/web/${script}")
  list(APPEND web_script_files "${CMAKE_SOURCE_DIR}/platform/backends/web/${script}")
endforeach()
set(web_statfs "${CMAKE_SOURCE_DIR}/platform/backends/web/web_statfs.js")
target_link_options(pondrix PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  ${web_script_options} "SHELL:--js-library ${web_statfs}"
  -lidbfs.js "-sEXPORTED_FUNCTIONS=_main,_malloc,_free" "-sEXPORTED_RUNTIME_METHODS=ccall,FS"
  # From a file: the names start with "$", which the shell would take for its own.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${library_funcs}"
  ${preloads} "SHELL:--preload-file ${fonts_dir}@/fonts")
set_property(TARGET pondrix APPEND PROPERTY LINK_DEPENDS "${resources}" "${first_frame_list}"
  ${web_script_files} "${web_statfs}")

# The page is the project's own (emcc's HTML step needs a tool Debian lacks).
configure_file("${CMAKE_SOURCE_DIR}/platform/backends/web/page/index.html"
  "${PONDRIX_WEB_OUT}/index.html" COPYONLY)
