# Authenticode signing (SHA-256) of the Windows programs and packages with
# osslsigncode. Included by the top CMakeLists.txt in the Windows builds.
#
# The organisation's certificate comes from the environment at configure
# time and is remembered in the cache:
#   TK_SIGN_PFX              the certificate and its key, a PKCS#12 (.pfx) file
#   TK_SIGN_PASSWORD_FILE    a file that holds the PFX's password
#   TK_SIGN_TIMESTAMP_URL    an RFC 3161 timestamp server (optional)
# Without TK_SIGN_PFX the build makes a throwaway self-signed code-signing
# certificate of its own, once, in <build>/signing, so that every build signs
# the same way. Windows trusts no such signature; it only proves the path.
#
# tk_sign_target(<target>) signs the target's file in place right after each
# link; `cmake ${TK_SIGN_ARGS} -DFILE=<file> -P ${TK_SIGN_SCRIPT}` signs any
# file in place (make_msi.cmake signs the MSI so). TK_SIGN_CERTIFICATES is a
# PEM file with the signing certificate (and its chain, when the PFX has
# one), the trust anchor of the signature test.

find_program(TK_OSSLSIGNCODE osslsigncode)
find_program(TK_OPENSSL openssl)
if(NOT TK_OSSLSIGNCODE OR NOT TK_OPENSSL)
  message(FATAL_ERROR "osslsigncode and openssl sign the Windows programs: run scripts/setup.sh")
endif()

# An environment setting replaces the remembered one.
function(tk_sign_setting var type doc)
  if(DEFINED ENV{${var}})
    set(${var} "$ENV{${var}}" CACHE ${type} "${doc}" FORCE)
  else()
    set(${var} "" CACHE ${type} "${doc}")
  endif()
endfunction()
tk_sign_setting(TK_SIGN_PFX FILEPATH "The organisation's code-signing certificate (PKCS#12)")
tk_sign_setting(TK_SIGN_PASSWORD_FILE FILEPATH "The file that holds TK_SIGN_PFX's password")
tk_sign_setting(TK_SIGN_TIMESTAMP_URL STRING "An RFC 3161 timestamp server for the signatures")

set(sign_dir ${CMAKE_BINARY_DIR}/signing)
file(MAKE_DIRECTORY ${sign_dir})

function(tk_openssl what)
  execute_process(COMMAND ${TK_OPENSSL} ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl could not ${what}: ${err}")
  endif()
endfunction()

if(TK_SIGN_PFX)
  foreach(file IN ITEMS "${TK_SIGN_PFX}" "${TK_SIGN_PASSWORD_FILE}")
    if(file STREQUAL "" OR NOT EXISTS "${file}")
      message(FATAL_ERROR "TK_SIGN_PFX and TK_SIGN_PASSWORD_FILE must name existing files "
                          "(\"${TK_SIGN_PFX}\", \"${TK_SIGN_PASSWORD_FILE}\")")
    endif()
  endforeach()
  set(sign_pfx "${TK_SIGN_PFX}")
  set(sign_password_file "${TK_SIGN_PASSWORD_FILE}")
  set(TK_SIGN_CERTIFICATES ${sign_dir}/organisation.pem)
  # The certificates without the key; a PFX exported with the old RC2
  # cipher needs OpenSSL's legacy provider.
  execute_process(COMMAND ${TK_OPENSSL} pkcs12 -in ${sign_pfx} -nokeys
                          -passin file:${sign_password_file} -out ${TK_SIGN_CERTIFICATES}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    tk_openssl("read ${sign_pfx} with the password in ${sign_password_file}" pkcs12 -legacy
               -in ${sign_pfx} -nokeys -passin file:${sign_password_file}
               -out ${TK_SIGN_CERTIFICATES})
  endif()
  message(STATUS "Signing with ${sign_pfx}")
else()
  set(sign_pfx ${sign_dir}/throwaway.pfx)
  set(sign_password_file ${sign_dir}/throwaway.password)
  set(TK_SIGN_CERTIFICATES ${sign_dir}/throwaway.pem)
  if(NOT EXISTS ${sign_pfx} OR NOT EXISTS ${sign_password_file}
     OR NOT EXISTS ${TK_SIGN_CERTIFICATES})
    # Once per build folder. The key lives only inside the PFX.
    string(RANDOM LENGTH 32 password)
    file(WRITE ${sign_password_file} "${password}")
    file(CHMOD ${sign_password_file} PERMISSIONS OWNER_READ OWNER_WRITE)
    set(key ${sign_dir}/throwaway.key)
    tk_openssl("make the throwaway signing certificate" req -x509 -newkey rsa:3072 -sha256
               -days 3650 -nodes -keyout ${key} -out ${TK_SIGN_CERTIFICATES}
               -subj "/O=${TK_COMPANY_NAME}/CN=${TK_COMPANY_NAME} test build (not trusted)"
               -addext "keyUsage=critical,digitalSignature,keyCertSign"
               -addext "extendedKeyUsage=codeSigning")
    tk_openssl("pack the throwaway signing certificate" pkcs12 -export -inkey ${key}
               -in ${TK_SIGN_CERTIFICATES} -out ${sign_pfx} -passout file:${sign_password_file})
    file(REMOVE ${key})
    # Programs signed with an earlier certificate of this folder are linked
    # and signed anew.
    file(REMOVE ${CMAKE_BINARY_DIR}/bin/UpdTool.exe ${CMAKE_BINARY_DIR}/bin/tkstat.exe
                ${CMAKE_BINARY_DIR}/bin/TkStat.dll)
  endif()
  message(STATUS "Signing with the build's throwaway certificate ${sign_pfx}")
endif()

set(TK_SIGN_ARGS
    -DOSSLSIGNCODE=${TK_OSSLSIGNCODE} -DPFX=${sign_pfx} -DPASSWORD_FILE=${sign_password_file}
    -DTIMESTAMP_URL=${TK_SIGN_TIMESTAMP_URL} "-DDESCRIPTION=${TK_PRODUCT_NAME}"
    -DURL=${TK_ABOUT_URL})
set(TK_SIGN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SignFile.cmake)

# Signs the target's file in place after every link, so that whatever runs
# or packs it afterwards (the tests, the MSI, the ZIP) has the signed file.
function(tk_sign_target target)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} ${TK_SIGN_ARGS} -DFILE=$<TARGET_FILE:${target}>
                             -P ${TK_SIGN_SCRIPT}
                     COMMENT "Signing ${target}"
                     VERBATIM)
endfunction()
