# Debian packages made by CPack from the install rules: `pondrix` (the app, its resources
# and desktop files) and `pondrix-content` (the content service and authoring tool).
# Their library dependencies are read off the binaries by dpkg-shlibdeps; the fonts the
# app draws its text in are found through fontconfig, so their packages are declared.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "pondrix")
set(CPACK_PACKAGE_VENDOR "Pondrix")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Pondrix makers <makers@pondrix.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app)
if(TARGET pondrix-content)
  list(APPEND CPACK_COMPONENTS_ALL service)
endif()
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")

set(CPACK_DEBIAN_APP_PACKAGE_NAME "pondrix")
set(CPACK_DEBIAN_APP_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS
    "fonts-cabinsketch, fonts-liberation2, fonts-texgyre, fonts-dejavu-core")
# Libraries the app opens on first use are not among those the binary names, so the
# shared-library scan cannot find them: they are named here.
if(PONDRIX_OPEN_LIBRARIES_ON_DEMAND)
  string(APPEND CPACK_DEBIAN_APP_PACKAGE_DEPENDS ", libcurl4, libzip4, libfontconfig1")
endif()
set(CPACK_DEBIAN_APP_DESCRIPTION
    "Children's picture book of why-questions about the world\n\
Every question is read in three stages: a picture that asks it, the imaginative\n\
answers children drew, which the reader judges, and the true explanation. More\n\
chapters are downloaded from the maker's content service.")

set(CPACK_DEBIAN_SERVICE_PACKAGE_NAME "pondrix-content")
set(CPACK_DEBIAN_SERVICE_PACKAGE_SECTION "web")
set(CPACK_DEBIAN_SERVICE_DESCRIPTION
    "Content service and authoring tool for the Pondrix picture book\n\
Serves the packages, their counters and the contest's open questions to the app\n\
over HTTP, and checks and publishes an author's package folder.")

include(CPack)
