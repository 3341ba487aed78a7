# Files installed compressed as Debian has them (gzip -9n: no name or time in the file,
# so a rebuild gives the same bytes): the man pages and the Debian changelog.
#   pondrix_gzip(SOURCE OUTPUT)          OUTPUT made by the build
#   pondrix_man_page(SOURCE COMPONENT)   NAME.SECTION.in, the version filled in
# Man pages are written by hand as roff; a test holds each page's options to the
# program's --help.
include_guard(GLOBAL)
find_program(PONDRIX_GZIP_PROGRAM gzip REQUIRED)

function(pondrix_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${PONDRIX_GZIP_PROGRAM} -9n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}")
  string(MAKE_C_IDENTIFIER "${output}" target)
  add_custom_target(gzip_${target} ALL DEPENDS ${output})
endfunction()

function(pondrix_man_page source component)
  get_filename_component(page_name ${source} NAME_WLE)  # pondrix.1
  string(REGEX MATCH "[0-9]$" man_section ${page_name})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${page_name})
  configure_file(${source} ${page} @ONLY)
  pondrix_gzip(${page} ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${man_section}
          COMPONENT ${component})
endfunction()
