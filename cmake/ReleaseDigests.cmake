# Writes the SHA-256 of the release's three data files as C++ constants,
# for tool/state/release_digests.cpp. Run at build time, since the sample
# files are made by the build.
#   DATA_DIR  the folder that holds the release's data files
#   FIRMWARE  TABLE300  TABLE600  the files' names
#   OUTPUT    the file to write
cmake_minimum_required(VERSION 3.25)

set(body "")
foreach(pair IN ITEMS FIRMWARE:kFirmwareDigest TABLE300:kTable300Digest TABLE600:kTable600Digest)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 kind)
  list(GET pair 1 constant)
  set(name "${${kind}}")
  if(NOT EXISTS "${DATA_DIR}/${name}" OR IS_DIRECTORY "${DATA_DIR}/${name}")
    message(FATAL_ERROR "The release's data file ${name} is missing from ${DATA_DIR} "
                        "(TK_RELEASE_DATA_DIR)")
  endif()
  file(SHA256 "${DATA_DIR}/${name}" digest)
  string(TOLOWER "${digest}" digest)
  string(APPEND body "constexpr char ${constant}[] = \"${digest}\";  // ${name}\n")
endforeach()

file(WRITE "${OUTPUT}"
     "// SHA-256 of the release's data files in ${DATA_DIR},\n"
     "// written by cmake/ReleaseDigests.cmake at build time.\n"
     "${body}")
