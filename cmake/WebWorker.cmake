# Writes the page's service worker (cmake -P, after every build of the page): the build's
# files, each with its SHA-256, and the build's name, a hash of them all, put before the
# worker's code (app/web/sw.js). A build that changes any file has another name, and so
# a cache of its own.
#
#   cmake -DPAGE=<page folder> -DFILES=<list file> -DWORKER=<app/web/sw.js> -DOUT=<sw.js> -P WebWorker.cmake

foreach(var PAGE FILES WORKER OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "WebWorker.cmake needs -D${var}=...")
  endif()
endforeach()

file(STRINGS ${FILES} paths)
set(entries "")
set(summary "")
foreach(path IN LISTS paths)
  if(NOT EXISTS ${PAGE}/${path})
    message(FATAL_ERROR "the page's service worker lists ${path}, which is not in ${PAGE}")
  endif()
  file(SHA256 ${PAGE}/${path} hash)
  string(APPEND entries "  \"${path}\": \"${hash}\",\n")
  string(APPEND summary "${path} ${hash}\n")
endforeach()
string(SHA256 build "${summary}")
string(SUBSTRING ${build} 0 16 build)

file(READ ${WORKER} code)
set(text "// Made at build time from app/web/sw.js (cmake/WebWorker.cmake).\n")
string(APPEND text "var orderupBuild = '${build}';\n")
string(APPEND text "var orderupBuildFiles = {\n${entries}};\n\n${code}")
# The same build gives the same bytes: the browser sees a new worker for a new build only.
file(WRITE ${OUT} "${text}")
