# Signs one file in place with osslsigncode: SHA-256 Authenticode, with an
# RFC 3161 timestamp when a server is named.
#   cmake -DFILE=<program or MSI> -DOSSLSIGNCODE=<osslsigncode> -DPFX=<.pfx>
#         -DPASSWORD_FILE=<file> [-DTIMESTAMP_URL=<url>] [-DDESCRIPTION=<text>]
#         [-DURL=<url>] -P SignFile.cmake
# The signed file is written beside the original and renamed over it, so the
# file is never half-signed. When signing fails the file is removed: the
# build then makes it anew instead of shipping it unsigned.
cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS FILE OSSLSIGNCODE PFX PASSWORD_FILE)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "SignFile.cmake: -D${var}=... is missing")
  endif()
endforeach()
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR "SignFile.cmake: ${FILE} is missing")
endif()

set(signed "${FILE}.signing")
file(REMOVE "${signed}")

# A password file written by an editor ends in a line end, which is not
# part of the password.
set(password_file "${PASSWORD_FILE}")
file(READ "${PASSWORD_FILE}" password)
string(REGEX REPLACE "[\r\n]+$" "" bare "${password}")
if(NOT bare STREQUAL password)
  set(password_file "${FILE}.password")
  file(WRITE "${password_file}" "")
  file(CHMOD "${password_file}" PERMISSIONS OWNER_READ OWNER_WRITE)
  file(WRITE "${password_file}" "${bare}")
endif()

set(args sign -h sha256 -pkcs12 "${PFX}" -readpass "${password_file}")
if(DESCRIPTION)
  list(APPEND args -n "${DESCRIPTION}")
endif()
if(URL)
  list(APPEND args -i "${URL}")
endif()
if(TIMESTAMP_URL)
  list(APPEND args -ts "${TIMESTAMP_URL}")
endif()
list(APPEND args -in "${FILE}" -out "${signed}")
execute_process(COMMAND "${OSSLSIGNCODE}" ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT password_file STREQUAL PASSWORD_FILE)
  file(REMOVE "${password_file}")
endif()
if(NOT rc EQUAL 0 OR NOT EXISTS "${signed}")
  file(REMOVE "${signed}" "${FILE}")
  message(FATAL_ERROR "SignFile.cmake: osslsigncode could not sign ${FILE} (${rc}), "
                      "so it was removed:\n${out}")
endif()
file(RENAME "${signed}" "${FILE}")
