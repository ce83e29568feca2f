# Builds one architecture's MSI: fills in HrUpdater.wxs.in beside the MSI,
# runs wixl on it and signs the package.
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

# A program's file version, a.b.c.d, as its version resource has it (wixl
# does not read it). The resource's fixed part starts with the signature
# FEEF04BD, on a 32-bit boundary.
function(pe_file_version file out)
  file(READ "${file}" hex HEX)
  set(from 0)
  while(TRUE)
    string(SUBSTRING "${hex}" ${from} -1 rest)
    string(FIND "${rest}" "bd04effe" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "make_msi.cmake: ${file} has no version resource")
    endif()
    math(EXPR at "${from} + ${at}")
    math(EXPR odd "${at} % 8")
    if(odd EQUAL 0)
      break()
    endif()
    math(EXPR from "${at} + 1")
  endwhile()
  # dwFileVersionMS and dwFileVersionLS follow dwStrucVersion, little-endian.
  set(words "")
  foreach(offset IN ITEMS 16 24)
    math(EXPR start "${at} + ${offset}")
    string(SUBSTRING "${hex}" ${start} 8 dword)
    foreach(half IN ITEMS 4 0)
      string(SUBSTRING "${dword}" ${half} 4 word)
      string(SUBSTRING "${word}" 2 2 high)
      string(SUBSTRING "${word}" 0 2 low)
      math(EXPR value "0x${high}${low}")
      list(APPEND words ${value})
    endforeach()
  endforeach()
  list(JOIN words "." version)
  set(${out} ${version} PARENT_SCOPE)
endfunction()
pe_file_version("${TK_MSI_UPDTOOL}" TK_MSI_UPDTOOL_VERSION)
pe_file_version("${TK_MSI_TKSTAT}" TK_MSI_TKSTAT_VERSION)
pe_file_version("${TK_MSI_CLI}" TK_MSI_CLI_VERSION)

# wixl takes a file's Source relative to the .wxs file.
get_filename_component(out_dir ${OUTPUT} DIRECTORY)
get_filename_component(out_name ${OUTPUT} NAME_WLE)
file(MAKE_DIRECTORY ${out_dir})
foreach(var IN ITEMS TK_MSI_UPDTOOL TK_MSI_TKSTAT TK_MSI_CLI TK_MSI_README TK_MSI_ICON)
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

# Windows Installer compares a program's version with the installed file's
# before it replaces it; a versioned file has no hash.
set(versioned UpdToolExe ${TK_MSI_UPDTOOL_VERSION} TkStatDll ${TK_MSI_TKSTAT_VERSION} TkStatExe
              ${TK_MSI_CLI_VERSION})
set(queries "")
while(versioned)
  list(POP_FRONT versioned id version)
  list(APPEND queries -q "UPDATE `File` SET `Version` = '${version}' WHERE `File` = '${id}'"
       -q "DELETE FROM `MsiFileHash` WHERE `File_` = '${id}'")
endwhile()
execute_process(COMMAND ${TK_MSI_MSIBUILD} ${OUTPUT} ${queries} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "make_msi.cmake: msibuild could not set the programs' versions (${result})")
endif()

# Signed in place as soon as it is made, like the programs it carries.
execute_process(COMMAND ${TK_MSI_CMAKE} ${TK_MSI_SIGN_ARGS} -DFILE=${OUTPUT} -P ${TK_MSI_SIGN_SCRIPT}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "make_msi.cmake: ${OUTPUT} could not be signed (${result})")
endif()
