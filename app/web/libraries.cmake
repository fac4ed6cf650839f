# The browser build's libraries: the ones scripts/web-deps.sh built from Debian's sources, linked by
# path (a -lSDL2 would make emcc fetch its own port). They take the names the desktop build's
# pkg-config targets have, so that the rest of the build is the same for both.
set(TREMOR_WEB_DEPS "" CACHE PATH "The web libraries' folder, as scripts/web-deps.sh prints it")
if(NOT EXISTS "${TREMOR_WEB_DEPS}/done")
  message(FATAL_ERROR "TREMOR_WEB_DEPS (${TREMOR_WEB_DEPS}) holds no finished build: run scripts/web-deps.sh")
endif()

function(tremor_web_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${ARGN})
    list(APPEND libs "${TREMOR_WEB_DEPS}/lib/lib${lib}.a")
  endforeach()
  target_link_libraries(${target} INTERFACE ${libs})
  target_include_directories(${target} INTERFACE "${TREMOR_WEB_DEPS}/include" "${TREMOR_WEB_DEPS}/include/SDL2")
endfunction()

tremor_web_library(PkgConfig::SDL2 SDL2_ttf harfbuzz freetype SDL2 z)
tremor_web_library(PkgConfig::BOX2D box2d)
tremor_web_library(PkgConfig::SQLITE sqlite3)

# nlohmann-json is headers only: the machine's copy, without the rest of /usr/include.
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/web-include")
file(CREATE_LINK /usr/include/nlohmann "${CMAKE_BINARY_DIR}/web-include/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${CMAKE_BINARY_DIR}/web-include")
