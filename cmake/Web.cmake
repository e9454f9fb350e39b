# The browser build: emscripten's toolchain (the "web" preset), no SDL, SQLite, libcurl or
# OpenSSL. The header-only libraries come from the system's include folder, one folder
# each, through links in the build tree: the system folder itself also holds the C
# library's headers, which are not the browser's.

set(ORDERUP_SYSTEM_INCLUDE "/usr/include" CACHE PATH
  "Where nlohmann-json, spdlog, fmt and CLI11's headers are found for the browser build")
set(ORDERUP_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH
  "Where the bundled font (DejaVuSans.ttf, DejaVuSans-Bold.ttf) is copied from")

set(ORDERUP_WEB_INCLUDE ${PROJECT_BINARY_DIR}/web-include)
file(REMOVE_RECURSE ${ORDERUP_WEB_INCLUDE})
file(MAKE_DIRECTORY ${ORDERUP_WEB_INCLUDE})
foreach(folder nlohmann spdlog fmt CLI)
  if(NOT IS_DIRECTORY ${ORDERUP_SYSTEM_INCLUDE}/${folder})
    message(FATAL_ERROR "the browser build needs ${ORDERUP_SYSTEM_INCLUDE}/${folder} "
      "(bash scripts/setup.sh game installs it)")
  endif()
  file(CREATE_LINK ${ORDERUP_SYSTEM_INCLUDE}/${folder} ${ORDERUP_WEB_INCLUDE}/${folder} SYMBOLIC)
endforeach()

add_library(orderup_web_headers INTERFACE)
# The toolchain's C++ library keeps the coroutine types under std::experimental
# (cmake/web-include/coroutine).
target_include_directories(orderup_web_headers SYSTEM INTERFACE
  ${ORDERUP_WEB_INCLUDE} ${PROJECT_SOURCE_DIR}/cmake/web-include)
target_compile_definitions(orderup_web_headers INTERFACE SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)
target_compile_options(orderup_web_headers INTERFACE -Wno-deprecated-experimental-coroutine)
add_library(nlohmann_json::nlohmann_json ALIAS orderup_web_headers)
add_library(spdlog::spdlog ALIAS orderup_web_headers)
add_library(CLI11::CLI11 ALIAS orderup_web_headers)

# The game catches exceptions (content and settings parsing); the browser's C++ runtime
# throws them through JavaScript.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The toolchain's JavaScript tools need Debian's acorn, which node finds only here.
if(IS_DIRECTORY /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

set(ORDERUP_STORAGE_EXCLUDE SqlitePreferenceStore.cpp)
set(ORDERUP_NET_EXCLUDE CurlHttpClient.cpp CurlLibrary.cpp)

# The page: orderup.html (app/web/orderup.html), .js and .wasm, with the assets and the
# bundled font (cut to the game's characters) beside them. The loader (app/web/loader.js) fetches every asset but the
# sounds while the code compiles, so the first frame finds them all; they are packed into
# one file here. The pictures become images only as the game draws them, or once the first frame
# is up (CanvasLibrary.js).
function(orderup_web_page target)
  # Only the page's own files, so the folder can be served as it is.
  set(out ${PROJECT_BINARY_DIR}/page)
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/assets/*)
  list(SORT asset_files)
  # The sounds are left out of the start: the audio backend fetches each when it is first
  # asked for, and the first frame does not wait for them.
  set(preloaded ${asset_files})
  list(FILTER preloaded EXCLUDE REGEX "^assets/sounds/")
  # In one file (assets.pack, app/web/pack-assets.py): a hundred requests of a few KiB
  # each took longer than the code's download and compile.
  find_program(ORDERUP_PYTHON3 python3)
  if(NOT ORDERUP_PYTHON3)
    message(FATAL_ERROR "the browser build packs its assets and cuts its font with python3")
  endif()
  set(pack_tool ${PROJECT_SOURCE_DIR}/app/web/pack-assets.py)
  set(preloaded_sources "")
  foreach(file IN LISTS preloaded)
    list(APPEND preloaded_sources ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  # The start screen's pictures are marked in it, to be made while the code compiles.
  set(start_pictures ${PROJECT_SOURCE_DIR}/app/web/start-pictures.txt)
  add_custom_command(OUTPUT ${out}/assets.pack
    COMMAND ${ORDERUP_PYTHON3} ${pack_tool} ${out}/assets.pack ${PROJECT_SOURCE_DIR}
      ${start_pictures} ${preloaded}
    DEPENDS ${pack_tool} ${start_pictures} ${preloaded_sources} VERBATIM)

  set(loader ${PROJECT_SOURCE_DIR}/app/web/loader.js)
  set(shell ${PROJECT_SOURCE_DIR}/app/web/orderup.html)
  set_target_properties(${target} PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${out}
    LINK_DEPENDS "${loader};${shell};${PROJECT_SOURCE_DIR}/src/platform/video/web/CanvasLibrary.js;${PROJECT_SOURCE_DIR}/src/platform/audio/web/AudioLibrary.js")
  target_link_options(${target} PRIVATE
    "SHELL:--shell-file ${shell}"
    "SHELL:--pre-js ${loader}"
    -sENVIRONMENT=web
    # Debian's toolchain cannot run its HTML minifier; the page is small anyway.
    -sMINIFY_HTML=0
    -sALLOW_MEMORY_GROWTH=1
    -sFETCH=1
    # fetch's own cache in IndexedDB goes unused, and opening it would hold start-up.
    -sFETCH_SUPPORT_INDEXEDDB=0
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_orderup_dump,_orderup_find,_orderup_accepted,_orderup_frames,_orderup_device
    )

  set(copies ${out}/assets.pack)
  foreach(file IN LISTS asset_files)
    add_custom_command(OUTPUT ${out}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/${file} ${out}/${file}
      DEPENDS ${PROJECT_SOURCE_DIR}/${file} VERBATIM)
    list(APPEND copies ${out}/${file})
  endforeach()
  # The bundled font holds only the characters the game's texts use (a few dozen of
  # DejaVu's thousands: 0.03 MiB gzip where the whole faces are 0.70), gathered from the
  # content and the code's literals by app/web/font-characters.py and cut by fonttools.
  find_program(ORDERUP_PYFTSUBSET pyftsubset)
  if(NOT ORDERUP_PYFTSUBSET)
    message(FATAL_ERROR "the browser build cuts its font to the game's characters with python3 "
      "and pyftsubset (Debian's fonttools; bash scripts/setup.sh page installs it)")
  endif()
  file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
    ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h)
  set(font_chars ${PROJECT_BINARY_DIR}/web/font-characters.txt)
  set(gather ${PROJECT_SOURCE_DIR}/app/web/font-characters.py)
  add_custom_command(OUTPUT ${font_chars}
    COMMAND ${ORDERUP_PYTHON3} ${gather} ${font_chars} ${PROJECT_SOURCE_DIR}/assets/content.json
      ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/app
    DEPENDS ${gather} ${PROJECT_SOURCE_DIR}/assets/content.json ${text_sources} VERBATIM)
  foreach(face DejaVuSans DejaVuSans-Bold)
    if(NOT EXISTS ${ORDERUP_WEB_FONTS}/${face}.ttf)
      message(FATAL_ERROR "the browser build bundles ${ORDERUP_WEB_FONTS}/${face}.ttf "
        "(Debian's fonts-dejavu-core; bash scripts/setup.sh game installs it)")
    endif()
    add_custom_command(OUTPUT ${out}/fonts/${face}.ttf
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/fonts
      COMMAND ${ORDERUP_PYFTSUBSET} ${ORDERUP_WEB_FONTS}/${face}.ttf --text-file=${font_chars}
        --output-file=${out}/fonts/${face}.ttf
      DEPENDS ${ORDERUP_WEB_FONTS}/${face}.ttf ${font_chars} VERBATIM)
    list(APPEND copies ${out}/fonts/${face}.ttf)
  endforeach()
  add_custom_target(${target}_files ALL DEPENDS ${copies})
  add_dependencies(${target} ${target}_files)

  # Installable: the manifest and its icons, drawn from the game's own art by a tool
  # built for this machine (app/web/icon), since the browser build has no way to run one.
  include(ExternalProject)
  set(tools ${PROJECT_BINARY_DIR}/web-tools)
  set(make_icon ${tools}/make-icon)
  ExternalProject_Add(${target}_web_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/app/web/icon
    BINARY_DIR ${tools}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${make_icon})
  set(icon_art ${PROJECT_SOURCE_DIR}/assets/sprites/UI/logo-burger.svg)
  set(icons "")
  foreach(size 192 512)
    # The start screen's colour behind the burger of its title.
    add_custom_command(OUTPUT ${out}/icons/icon-${size}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons
      COMMAND ${make_icon} ${icon_art} ${size} ffc894 0.62 ${out}/icons/icon-${size}.png
      DEPENDS ${target}_web_tools ${make_icon} ${icon_art} VERBATIM)
    list(APPEND icons ${out}/icons/icon-${size}.png)
  endforeach()
  set(manifest ${PROJECT_SOURCE_DIR}/app/web/orderup.webmanifest)
  add_custom_command(OUTPUT ${out}/orderup.webmanifest
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${manifest} ${out}/orderup.webmanifest
    DEPENDS ${manifest} VERBATIM)

  # Offline: the service worker, named by a hash of every file of the build.
  set(build_files orderup.html orderup.js orderup.wasm orderup.webmanifest assets.pack ${asset_files}
    fonts/DejaVuSans.ttf fonts/DejaVuSans-Bold.ttf icons/icon-192.png icons/icon-512.png)
  string(REPLACE ";" "\n" build_list "${build_files}")
  set(worker_files ${PROJECT_BINARY_DIR}/web/worker-files.txt)
  file(CONFIGURE OUTPUT ${worker_files} CONTENT "${build_list}\n")
  set(worker ${PROJECT_SOURCE_DIR}/app/web/sw.js)
  add_custom_command(OUTPUT ${out}/sw.js
    COMMAND ${CMAKE_COMMAND} -DPAGE=${out} -DFILES=${worker_files} -DWORKER=${worker}
      -DOUT=${out}/sw.js -P ${PROJECT_SOURCE_DIR}/cmake/WebWorker.cmake
    DEPENDS ${target} ${copies} ${icons} ${out}/orderup.webmanifest ${worker} ${worker_files}
      ${PROJECT_SOURCE_DIR}/cmake/WebWorker.cmake
    VERBATIM)
  add_custom_target(${target}_worker ALL DEPENDS ${out}/sw.js)
endfunction()

# The browser tests (tests/web): the built page in Debian's Chromium through
# playwright-core, one ctest test per file, one at a time (each starts a browser).
# Their node packages come first: npm ci in tests/web (scripts/test.sh does it).
function(orderup_web_tests)
  find_program(ORDERUP_NODE node)
  if(NOT ORDERUP_NODE)
    message(STATUS "no node: the browser tests are left out")
    return()
  endif()
  file(GLOB web_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/web/*.test.mjs)
  foreach(file IN LISTS web_tests)
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME Web.${name} COMMAND ${ORDERUP_NODE} --test ${file}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/web)
    set_tests_properties(Web.${name} PROPERTIES RUN_SERIAL TRUE TIMEOUT 300
      ENVIRONMENT "ORDERUP_WEB_PAGE=${PROJECT_BINARY_DIR}/page")
  endforeach()
endfunction()
