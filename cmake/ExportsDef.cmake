# Writes the module-definition file of TkStat.dll from the export table, so
# the names and ordinals are written down once (lib/exports/entries.inc).
# ARCH is x86 or x64: on x86 an entry's symbol carries its stdcall
# decoration (@ and the bytes of arguments); on x64 there is one calling
# convention and no decoration.
file(STRINGS "${ENTRIES}" lines REGEX "^TKSTAT_ENTRY\\(")
set(def "LIBRARY TkStat.dll\nEXPORTS\n")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^TKSTAT_ENTRY\\(([0-9]+), ([A-Za-z_0-9]+), ([A-Za-z_0-9]+), ([0-9]+)\\)" _ "${line}")
  if(ARCH STREQUAL "x64")
    set(symbol TkStat_${CMAKE_MATCH_3})
  elseif(ARCH STREQUAL "x86")
    set(symbol TkStat_${CMAKE_MATCH_3}@${CMAKE_MATCH_4})
  else()
    message(FATAL_ERROR "ExportsDef.cmake: ARCH must be x86 or x64, not '${ARCH}'")
  endif()
  string(APPEND def "  ${CMAKE_MATCH_2} = ${symbol} @${CMAKE_MATCH_1}\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${def}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
