# Builds one architecture's MSI: fills in HrUpdater.wxs.in beside the MSI
# and runs wixl on it.
#   cmake -DSETTINGS=<msi-settings.cmake> -DVERSION=<a.b.c> -DOUTPUT=<file.msi>
#         [-DREADME=<file>] -P make_msi.cmake
# SETTINGS is what msi.cmake wrote for the build (wixl, the template, the
# architecture, its UpgradeCode and the programs); README replaces the
# project's README in the package.
cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS SETTINGS VERSION OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_msi.cmake: -D${var}=... is missing")
  endif()
endforeach()
include(${SETTINGS})
if(DEFINED README)
  set(TK_MSI_README ${README})
endif()

# Windows Installer reads a.b.c with a and b at most 255 and c at most 65535,
# and ignores any fourth field when it looks for an older product.
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "make_msi.cmake: the version \"${VERSION}\" is not major.minor.build")
endif()
if(CMAKE_MATCH_1 GREATER 255 OR CMAKE_MATCH_2 GREATER 255 OR CMAKE_MATCH_3 GREATER 65535)
  message(FATAL_ERROR "make_msi.cmake: the version \"${VERSION}\" is out of Windows Installer's range")
endif()
set(TK_MSI_VERSION ${VERSION})

if(TK_MSI_ARCH STREQUAL "x64")
  set(TK_MSI_PROGRAM_FILES ProgramFiles64Folder)
  set(TK_MSI_WIN64 yes)
  set(TK_MSI_PRODUCT_NAME "HR Printer Firmware Updater")
  set(TK_MSI_SHORTCUT_NAME "HR70 Version Up Tool")
elseif(TK_MSI_ARCH STREQUAL "x86")
  set(TK_MSI_PROGRAM_FILES ProgramFilesFolder)
  set(TK_MSI_WIN64 no)
  # Both packages may be installed on 64-bit Windows: their names tell them
  # apart in the list of programs and in the Start menu.
  set(TK_MSI_PRODUCT_NAME "HR Printer Firmware Updater (32-bit)")
  set(TK_MSI_SHORTCUT_NAME "HR70 Version Up Tool (32-bit)")
else()
  message(FATAL_ERROR "make_msi.cmake: unknown architecture \"${TK_MSI_ARCH}\"")
endif()
set(TK_MSI_MANUFACTURER "HrUpdater")

if(TK_MSI_CLI STREQUAL "")
  set(TK_MSI_WITH_CLI 0)
else()
  set(TK_MSI_WITH_CLI 1)
endif()

# wixl takes a file's Source relative to the .wxs file.
get_filename_component(out_dir ${OUTPUT} DIRECTORY)
get_filename_component(out_name ${OUTPUT} NAME_WLE)
file(MAKE_DIRECTORY ${out_dir})
foreach(var IN ITEMS TK_MSI_UPDTOOL TK_MSI_TKSTAT TK_MSI_CLI TK_MSI_README)
  if(var STREQUAL "TK_MSI_CLI" AND NOT TK_MSI_WITH_CLI)
    continue()
  endif()
  if(NOT EXISTS "${${var}}")
    message(FATAL_ERROR "make_msi.cmake: ${${var}} is missing")
  endif()
  file(RELATIVE_PATH ${var} ${out_dir} ${${var}})
endforeach()

set(wxs ${out_dir}/${out_name}.wxs)
configure_file(${TK_MSI_TEMPLATE} ${wxs} @ONLY)
execute_process(COMMAND ${TK_MSI_WIXL} -a ${TK_MSI_ARCH} -o ${OUTPUT} ${wxs}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "make_msi.cmake: wixl failed on ${wxs} (${result})")
endif()
