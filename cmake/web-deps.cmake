# The browser build's C libraries, from the prefix scripts/web-deps.sh prints:
#
#   emcmake cmake -S . -B build/web \
#     -DZD_WEB_DEPS_PREFIX="$(scripts/web-deps.sh | tail -1)" \
#     -DCMAKE_PROJECT_INCLUDE="$PWD/cmake/web-deps.cmake"
#
# (or include() it before the find_package calls). It defines the IMPORTED
# targets the native build gets from find_package and pkg_check_modules, and
# points those same calls at the prefix, so they find neither the host's
# libraries nor emscripten's ports. Every archive is linked by its path:
# -lSDL2 on an emcc line would mean the port.
include_guard(GLOBAL)

if(NOT ZD_WEB_DEPS_PREFIX OR NOT EXISTS "${ZD_WEB_DEPS_PREFIX}/share/web-deps/versions")
  message(FATAL_ERROR "ZD_WEB_DEPS_PREFIX must be the prefix scripts/web-deps.sh prints "
    "(got '${ZD_WEB_DEPS_PREFIX}')")
endif()
set(_zd_web "${ZD_WEB_DEPS_PREFIX}")

# _zd_web_library(TARGET ARCHIVE INCLUDES dir... [DEPS target...]), the
# archive in the prefix's lib/, the dirs relative to the prefix.
function(_zd_web_library target archive)
  cmake_parse_arguments(ARG "" "" "INCLUDES;DEPS" ${ARGN})
  list(TRANSFORM ARG_INCLUDES PREPEND "${_zd_web}/")
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${_zd_web}/lib/${archive}"
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${ARG_DEPS}")
endfunction()

_zd_web_library(ZLIB::ZLIB libz.a INCLUDES include)
_zd_web_library(PNG::PNG libpng16.a INCLUDES include/libpng16 DEPS ZLIB::ZLIB)
_zd_web_library(Freetype::Freetype libfreetype.a INCLUDES include/freetype2 DEPS PNG::PNG ZLIB::ZLIB)
_zd_web_library(SQLite::SQLite3 libsqlite3.a INCLUDES include)
_zd_web_library(zd::cjson libcjson.a INCLUDES include/cjson include)
_zd_web_library(SDL2::SDL2 libSDL2.a INCLUDES include/SDL2 include)
_zd_web_library(SDL2_image::SDL2_image libSDL2_image.a INCLUDES include/SDL2 DEPS SDL2::SDL2 PNG::PNG)
_zd_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a INCLUDES include/SDL2 DEPS SDL2::SDL2 Freetype::Freetype)
_zd_web_library(SDL2_mixer::SDL2_mixer libSDL2_mixer.a INCLUDES include/SDL2 DEPS SDL2::SDL2)
# SDL 2.26's audio calls these JS helpers, which emscripten 3.1.6 leaves out
# unless asked. They go through a response file: the Ninja generator's escaping
# turns a '$' in a link option into a shell variable.
set(_zd_web_rsp "${CMAKE_BINARY_DIR}/web-deps-sdl2.rsp")
file(WRITE "${_zd_web_rsp}" "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")
set_property(TARGET SDL2::SDL2 PROPERTY INTERFACE_LINK_OPTIONS "@${_zd_web_rsp}")

# The find modules take these as found and keep the targets above.
set(SQLite3_INCLUDE_DIR "${_zd_web}/include" CACHE PATH "" FORCE)
set(SQLite3_LIBRARY "${_zd_web}/lib/libsqlite3.a" CACHE FILEPATH "" FORCE)
set(FREETYPE_INCLUDE_DIR_ft2build "${_zd_web}/include/freetype2" CACHE PATH "" FORCE)
set(FREETYPE_INCLUDE_DIR_freetype2 "${_zd_web}/include/freetype2" CACHE PATH "" FORCE)
set(FREETYPE_LIBRARY "${_zd_web}/lib/libfreetype.a" CACHE FILEPATH "" FORCE)
set(PNG_PNG_INCLUDE_DIR "${_zd_web}/include/libpng16" CACHE PATH "" FORCE)
set(PNG_LIBRARY "${_zd_web}/lib/libpng16.a" CACHE FILEPATH "" FORCE)
set(ZLIB_INCLUDE_DIR "${_zd_web}/include" CACHE PATH "" FORCE)
set(ZLIB_LIBRARY "${_zd_web}/lib/libz.a" CACHE FILEPATH "" FORCE)
# Package configs come from the prefix, not emscripten's sysroot (whose SDL2
# config is the port).
foreach(_pkg SDL2 SDL2_image SDL2_ttf SDL2_mixer cJSON)
  set(${_pkg}_DIR "${_zd_web}/lib/cmake/${_pkg}" CACHE PATH "" FORCE)
endforeach()
# pkg-config reads only the prefix's .pc files; the toolchain searches only
# its roots, so the prefix is one, or pkg-config's -l flags stay unresolved.
set(ENV{PKG_CONFIG_LIBDIR} "${_zd_web}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
list(PREPEND CMAKE_PREFIX_PATH "${_zd_web}")
list(APPEND CMAKE_FIND_ROOT_PATH "${_zd_web}")
