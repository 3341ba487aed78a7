# Debian packages made by CPack from the install rules: `pondrix` (the app, its resources
# and desktop files) and `pondrix-content` (the content service, the authoring tool and
# the deployment kit). Their library dependencies are read off the binaries by
# dpkg-shlibdeps; the fonts the app draws its text in are found through fontconfig, so
# their packages are declared. What Debian asks of every package is here too: a
# copyright file, a Debian changelog and maintainer scripts (packaging/); a packaged
# build takes its compiler and linker flags from dpkg-buildflags (scripts/package).
include(${CMAKE_SOURCE_DIR}/cmake/compressed_files.cmake)

set(PONDRIX_DEBIAN_RELEASE 1)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)

# The changelog's newest entry is the version the packages carry.
file(STRINGS ${packaging}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^pondrix \\(${PROJECT_VERSION}-${PONDRIX_DEBIAN_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/changelog begins \"${newest}\", not with version "
                      "${PROJECT_VERSION}-${PONDRIX_DEBIAN_RELEASE}")
endif()
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
pondrix_gzip(${packaging}/changelog ${changelog})

set(CPACK_COMPONENTS_ALL app)
if(TARGET pondrix-content)
  list(APPEND CPACK_COMPONENTS_ALL service)
endif()
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  set(package pondrix)
  if(component STREQUAL service)
    set(package pondrix-content)
  endif()
  install(FILES ${packaging}/copyright ${changelog}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  # lintian expects a first Debian upload to close the bug that asked for the package;
  # these packages are the makers' own, not uploaded to Debian, so there is none.
  set(overrides ${CMAKE_BINARY_DIR}/packaging/${package}.lintian-overrides)
  file(WRITE ${overrides} "# Not uploaded to Debian: no bug asked for this package.\n"
                          "${package}: initial-upload-closes-no-bugs\n")
  install(FILES ${overrides} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME ${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "pondrix")
set(CPACK_PACKAGE_VENDOR "Pondrix")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Pondrix makers <makers@pondrix.example.org>")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PONDRIX_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE "pondrix")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Each package's description is its own synopsis line, then its extended description.
# CPack puts the project's summary before every one unless the summary is CPack's own
# default, which is therefore what it is given: each package has a synopsis of its own.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_APP_PACKAGE_NAME "pondrix")
set(CPACK_DEBIAN_APP_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS
    "fonts-cabinsketch, fonts-liberation2, fonts-texgyre, fonts-dejavu-core")
# Libraries the app opens on first use are not among those the binary names, so the
# shared-library scan cannot find them: they are named here.
if(PONDRIX_OPEN_LIBRARIES_ON_DEMAND)
  string(APPEND CPACK_DEBIAN_APP_PACKAGE_DEPENDS ", libcurl4, libzip4, libfontconfig1")
endif()
set(CPACK_DEBIAN_APP_DESCRIPTION
    "children's picture book of why-questions about the world\n\
Every question is read in three stages: a picture that asks it, the imaginative\n\
answers children drew, which the reader judges, and the true explanation. More\n\
chapters are downloaded from the maker's content service.")

# The service's user, its data folder and its running instances are looked after by
# the maintainer scripts; the settings, the site and the log rotation are conffiles.
set(CPACK_DEBIAN_SERVICE_PACKAGE_NAME "pondrix-content")
set(CPACK_DEBIAN_SERVICE_PACKAGE_SECTION "web")
set(CPACK_DEBIAN_SERVICE_PACKAGE_DEPENDS "adduser")
# The backup command copies SQLite stores with sqlite3; publishing narrates the pages
# with festival, sox and lame and finds their lines with tesseract.
set(CPACK_DEBIAN_SERVICE_PACKAGE_RECOMMENDS
    "nginx, sqlite3, festival, festvox-us-slt-hts, sox, lame, tesseract-ocr")
set(CPACK_DEBIAN_SERVICE_PACKAGE_SUGGESTS "postgresql-client")
set(CPACK_DEBIAN_SERVICE_DESCRIPTION
    "content service and authoring tool for the Pondrix picture book\n\
Serves the packages, their counters and the contest's open questions to the app\n\
over HTTP, and checks and publishes an author's package folder. Comes with a\n\
systemd unit that serves one catalogue per instance, an nginx site in front of\n\
it, log rotation and a backup command.")
set(service_control ${CMAKE_BINARY_DIR}/packaging/pondrix-content)
foreach(script postinst prerm postrm)
  configure_file(${packaging}/pondrix-content.${script} ${service_control}/${script} COPYONLY)
endforeach()
file(WRITE ${service_control}/conffiles
  "/etc/pondrix-content/serve.env\n/etc/pondrix-content/main.env\n"
  "/etc/nginx/sites-available/pondrix-content\n/etc/logrotate.d/pondrix-content\n")
set(CPACK_DEBIAN_SERVICE_PACKAGE_CONTROL_EXTRA
    "${service_control}/postinst;${service_control}/prerm;${service_control}/postrm;${service_control}/conffiles")

include(CPack)
