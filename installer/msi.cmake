# One MSI per architecture, built with wixl (Debian's wixl package) from
# HrUpdater.wxs.in: build/windows/HrUpdater-<version>-x86.msi and
# build/windows-x64/HrUpdater-<version>-x64.msi. Included by the top
# CMakeLists.txt in the Windows builds.

find_program(TK_WIXL wixl)
find_program(TK_MSIBUILD msibuild)
if(NOT TK_WIXL OR NOT TK_MSIBUILD)
  message(STATUS "wixl or msibuild not found: no MSI package and no msi_install test (scripts/setup.sh installs it)")
  return()
endif()

# MSI compares the first three fields of a version, each within its own
# range (make_msi.cmake checks them), so the package takes the project's
# major.minor.patch.
if(PROJECT_VERSION_PATCH STREQUAL "")
  set(TK_MSI_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0)
else()
  set(TK_MSI_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
endif()

# Each architecture's package keeps its UpgradeCode for good: a newer package
# finds the older one by it and replaces it. The two differ, so that the x86
# and the x64 package can both be installed on 64-bit Windows.
if(TK_WINDOWS_ARCH STREQUAL "x64")
  set(upgrade_code 6B457FB7-C1DE-4284-B7F9-79AAA543AE01)
else()
  set(upgrade_code A7880AE5-31D2-417C-9052-7F9D952815DB)
endif()

# What make_msi.cmake needs besides the version, written at generation time
# so that the programs' paths come from their targets, and how to sign the
# package (cmake/Signing.cmake).
set(TK_MSI_SETTINGS ${CMAKE_BINARY_DIR}/installer/msi-settings.cmake)
set(TK_MSI_README ${PROJECT_SOURCE_DIR}/README.md)
file(GENERATE OUTPUT ${TK_MSI_SETTINGS} CONTENT "\
set(TK_MSI_WIXL \"${TK_WIXL}\")
set(TK_MSI_MSIBUILD \"${TK_MSIBUILD}\")
set(TK_MSI_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/HrUpdater.wxs.in\")
set(TK_MSI_ARCH \"${TK_WINDOWS_ARCH}\")
set(TK_MSI_UPGRADE_CODE \"${upgrade_code}\")
set(TK_MSI_UPDTOOL \"$<TARGET_FILE:updtool>\")
set(TK_MSI_TKSTAT \"$<TARGET_FILE:tkstat>\")
set(TK_MSI_CLI \"$<TARGET_FILE:tkstat_cli>\")
set(TK_MSI_README \"${TK_MSI_README}\")
set(TK_MSI_MANUFACTURER \"${TK_COMPANY_NAME}\")
set(TK_MSI_ABOUT_URL \"${TK_ABOUT_URL}\")
set(TK_MSI_HELP_URL \"${TK_HELP_URL}\")
set(TK_MSI_ICON \"${PROJECT_SOURCE_DIR}/tool/platform/win32/updtool.ico\")
set(TK_MSI_CMAKE \"${CMAKE_COMMAND}\")
set(TK_MSI_SIGN_ARGS \"${TK_SIGN_ARGS}\")
set(TK_MSI_SIGN_SCRIPT \"${TK_SIGN_SCRIPT}\")
")

set(TK_MSI_MAKE ${CMAKE_CURRENT_LIST_DIR}/make_msi.cmake)
# Cached so that scripts/package.sh can name it.
set(TK_MSI_FILE ${CMAKE_BINARY_DIR}/HrUpdater-${TK_MSI_VERSION}-${TK_WINDOWS_ARCH}.msi
    CACHE INTERNAL "The MSI package of this build")
add_custom_command(
  OUTPUT ${TK_MSI_FILE}
  COMMAND ${CMAKE_COMMAND} -DSETTINGS=${TK_MSI_SETTINGS} -DVERSION=${TK_MSI_VERSION}
          -DOUTPUT=${TK_MSI_FILE} -P ${TK_MSI_MAKE}
  DEPENDS updtool tkstat tkstat_cli ${TK_MSI_SETTINGS} ${TK_MSI_MAKE}
          ${CMAKE_CURRENT_LIST_DIR}/HrUpdater.wxs.in ${TK_MSI_README} ${TK_SIGN_SCRIPT}
  COMMENT "Building ${TK_MSI_FILE}"
  VERBATIM)
add_custom_target(msi ALL DEPENDS ${TK_MSI_FILE})
