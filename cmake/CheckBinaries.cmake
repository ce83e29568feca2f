# Checks the built Windows programs as a PC would see them: the library
# exports exactly the names and ordinals of the export table, undecorated,
# and no program needs a DLL that Windows does not ship (a runtime linked
# dynamically by mistake would be missing on a technician's PC).
#   OBJDUMP  the cross objdump
#   ENTRIES  include/tkstat_entries.inc
#   LIBRARY  TkStat.dll
#   PROGRAMS every program and module to check for imports
cmake_minimum_required(VERSION 3.25)
set(system_dlls advapi32.dll bcrypt.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll
                ole32.dll oleacc.dll oleaut32.dll psapi.dll shell32.dll user32.dll version.dll
                winspool.drv)
set(failures "")

function(dump file out)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${file} failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(file IN LISTS PROGRAMS)
  dump(${file} text)
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${text}")
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls)
      list(APPEND failures "${file} imports ${dll}")
    endif()
  endforeach()
endforeach()

file(STRINGS "${ENTRIES}" lines REGEX "^TKSTAT_ENTRY\\(")
set(expected "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^TKSTAT_ENTRY\\(([0-9]+), ([A-Za-z_0-9]+)," row "${line}")
  if(NOT row)
    message(FATAL_ERROR "CheckBinaries.cmake: cannot read the row \"${line}\"")
  endif()
  list(APPEND expected "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
endforeach()
dump(${LIBRARY} text)
string(REGEX MATCH "Ordinal Base[ \t]+([0-9]+)" _ "${text}")
set(base ${CMAKE_MATCH_1})
string(FIND "${text}" "[Ordinal/Name Pointer] Table" at)
string(SUBSTRING "${text}" ${at} -1 table)
string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" rows "${table}")
set(actual "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "\\[ *([0-9]+)\\] ([^\n]+)" _ "${row}")
  math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
  list(APPEND actual "${ordinal} ${CMAKE_MATCH_2}")
endforeach()
list(SORT expected)
list(SORT actual)
if(NOT actual STREQUAL expected)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${actual})
  set(extra ${actual})
  list(REMOVE_ITEM extra ${expected})
  list(APPEND failures "${LIBRARY} exports differ from the table; missing: ${missing}; extra: ${extra}")
endif()

if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "${report}")
endif()
list(LENGTH actual count)
message(STATUS "${count} exports at their ordinals; imports from system DLLs only")
