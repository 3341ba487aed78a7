# Man pages: written by hand as roff (NAME.SECTION.in, the version filled in), installed
# compressed as Debian has them (gzip -9n: no name or time in the file, so a rebuild
# gives the same bytes). Each page's options are held to the program's --help by a test.
#   pondrix_man_page(SOURCE COMPONENT)
find_program(PONDRIX_GZIP_PROGRAM gzip REQUIRED)

function(pondrix_man_page source component)
  get_filename_component(page_name ${source} NAME_WLE)  # pondrix.1
  string(REGEX MATCH "[0-9]$" man_section ${page_name})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${page_name})
  configure_file(${source} ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${PONDRIX_GZIP_PROGRAM} -9n -c ${page} > ${page}.gz
    DEPENDS ${page}
    COMMENT "Compressing the man page ${page_name}")
  add_custom_target(man-${page_name} ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${man_section}
          COMPONENT ${component})
endfunction()
