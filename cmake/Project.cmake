# Shared build settings and the small helpers every folder uses.
if(EMSCRIPTEN)
  # The browser build: the libraries built for WebAssembly by scripts/web-deps.sh.
  include(${CMAKE_CURRENT_LIST_DIR}/web-deps.cmake)
else()
  find_package(PkgConfig REQUIRED)
  find_package(SQLite3 REQUIRED)
  find_package(cJSON REQUIRED)
  find_package(Freetype REQUIRED)
  find_package(CURL REQUIRED)
  find_package(Threads REQUIRED)
  if(ZD_BUILD_TESTS)
    find_package(GTest REQUIRED)
  endif()
endif()

# cJSON's package config names its target inconsistently across versions.
if(NOT TARGET zd::cjson)
  add_library(zd::cjson INTERFACE IMPORTED)
  target_include_directories(zd::cjson INTERFACE ${CJSON_INCLUDE_DIRS} /usr/include/cjson)
  target_link_libraries(zd::cjson INTERFACE ${CJSON_LIBRARIES})
endif()

set(ZD_ROOT ${CMAKE_SOURCE_DIR})
set(ZD_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)

if(ZD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build: libFuzzer sees the edges of the code a target calls, not just
# the harness's own. Every program links the coverage hooks, so it needs clang.
if(ZD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZD_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# zd_library(NAME DIR <folder> [DEPS ...]): a static library of every .cpp in a folder.
function(zd_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${ZD_ROOT}/${ARG_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${ZD_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  else()
    target_include_directories(${name} PUBLIC ${ZD_ROOT})
    target_compile_options(${name} PRIVATE ${ZD_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# zd_test(NAME SOURCES ... LIBS ... [PREFIX p]): a GoogleTest program registered
# with CTest; PREFIX goes before each test's name.
if(ZD_BUILD_TESTS)
  include(GoogleTest)
endif()
function(zd_test name)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZD_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZD_SOURCE_DIR="${ZD_ROOT}" ZD_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${ARG_PREFIX}"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "ZD_ASSETS=${ZD_ROOT}/assets")
endfunction()

# Adds every sub-folder of DIR that has a CMakeLists.txt, but those named after EXCEPT.
function(zd_add_subdirs dir)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB children RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(child IN_LIST ARG_EXCEPT)
      continue()
    endif()
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# zd_game_test(NAME SOURCES ...): a test of the whole game on the headless
# backend; where the SDL backend is built it also links it and defines
# ZD_HAVE_SDL so the test can take its off-screen screenshots.
function(zd_game_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  set(libs game engine_headless host engine_core engine_services)
  if(TARGET engine_sdl)
    list(APPEND libs engine_sdl)
  endif()
  zd_test(${name} SOURCES ${ARG_SOURCES} LIBS ${libs})
  if(TARGET engine_sdl)
    target_compile_definitions(${name} PRIVATE ZD_HAVE_SDL=1)
  endif()
endfunction()
