# Run as a script: writes OUTPUT, a header defining ORDERUP_WINDOW_INTERFACE as a hash of
# the headers the program and the window module share (FILES, separated by '|', under
# SOURCE_DIR, and named relative to it: the same sources give the same hash wherever they
# are built). Both sides compile it in, so a module built from other versions of them is
# refused by name instead of crashing the game on a call that no longer matches. Rewritten
# only when the hash changes, so that what includes it is rebuilt only then.
string(REPLACE "|" ";" files "${FILES}")
list(SORT files)
set(all "")
foreach(file IN LISTS files)
  file(SHA256 "${file}" one)
  file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
  string(APPEND all "${name}:${one}\n")
endforeach()
string(SHA256 stamp "${all}")
string(SUBSTRING "${stamp}" 0 16 stamp)
set(text "// Made by cmake/WindowInterfaceStamp.cmake.\n#pragma once\n#define ORDERUP_WINDOW_INTERFACE \"${stamp}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
