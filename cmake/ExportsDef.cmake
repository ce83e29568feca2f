# Writes the module-definition file of TkStat.dll from the export table, so
# the names and ordinals are written down once (lib/exports/entries.inc).
file(STRINGS "${ENTRIES}" lines REGEX "^TKSTAT_ENTRY\\(")
set(def "LIBRARY TkStat.dll\nEXPORTS\n")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^TKSTAT_ENTRY\\(([0-9]+), ([A-Za-z_0-9]+), ([A-Za-z_0-9]+), ([0-9]+)\\)" _ "${line}")
  string(APPEND def "  ${CMAKE_MATCH_2} = TkStat_${CMAKE_MATCH_3}@${CMAKE_MATCH_4} @${CMAKE_MATCH_1}\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${def}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
