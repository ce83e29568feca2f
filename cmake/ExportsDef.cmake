# Writes the module-definition file of TkStat.dll from the library's table
# of entries (include/tkstat_entries.inc), so that the names and ordinals
# are written down once. ARCH is x86 or x64: on x86 an entry's symbol
# carries its stdcall decoration (@ and the bytes of arguments, which follow
# from the entry's shape); on x64 there is one calling convention and no
# decoration.
file(STRINGS "${ENTRIES}" lines REGEX "^TKSTAT_ENTRY\\(")
set(bytes_kInit 4)
set(bytes_kPort 4)
set(bytes_kText 8)
set(bytes_kValue 8)
set(bytes_kData 12)
set(bytes_kBlocks 12)
set(bytes_kCommand 24)
set(bytes_kCommandEx 20)
if(NOT ARCH STREQUAL "x86" AND NOT ARCH STREQUAL "x64")
  message(FATAL_ERROR "ExportsDef.cmake: ARCH must be x86 or x64, not '${ARCH}'")
endif()
set(def "LIBRARY TkStat.dll\nEXPORTS\n")
foreach(line IN LISTS lines)
  # ordinal, name, core, def, shape, failure, tool
  string(REGEX MATCH
         "^TKSTAT_ENTRY\\(([0-9]+), ([A-Za-z_0-9]+), ([A-Za-z_0-9]+), [01], (k[A-Za-z]+), (-?[0-9]+|[A-Z_]+), [01]\\)"
         row "${line}")
  if(NOT row)
    message(FATAL_ERROR "ExportsDef.cmake: cannot read the row \"${line}\"")
  endif()
  set(ordinal ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  set(core ${CMAKE_MATCH_3})
  set(shape ${CMAKE_MATCH_4})
  if(NOT DEFINED bytes_${shape})
    message(FATAL_ERROR "entry ${name}: unknown shape \"${shape}\"")
  endif()
  if(ARCH STREQUAL "x64")
    set(symbol TkStat_${core})
  else()
    set(symbol TkStat_${core}@${bytes_${shape}})
  endif()
  string(APPEND def "  ${name} = ${symbol} @${ordinal}\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${def}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
