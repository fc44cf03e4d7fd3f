# The programs' man pages, made by help2man from their --help and --version, so
# they say what the programs do. ZD_MAN_PAGES lists them for the install rules.
set(ZD_MAN_PAGES "" CACHE INTERNAL "The man pages the build makes")
if(CMAKE_CROSSCOMPILING OR EMSCRIPTEN)
  return()
endif()
find_program(ZD_HELP2MAN help2man)
if(NOT ZD_HELP2MAN)
  message(WARNING "help2man was not found: no man pages (scripts/install-deps.sh installs it)")
  return()
endif()

set(pages)
# zd_man_page(TARGET SECTION NAME): man/TARGET.SECTION, NAME its one-line description.
function(zd_man_page target section name)
  set(page ${CMAKE_BINARY_DIR}/man/${target}.${section})
  # The targets are defined after this folder: a generator expression finds them.
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${ZD_HELP2MAN} --no-info --section=${section} --name=${name} --output=${page}
            $<TARGET_FILE:${target}>
    DEPENDS ${target}
    COMMENT "Making the man page ${target}.${section}"
    VERBATIM)
  set(pages ${pages} ${page} PARENT_SCOPE)
endfunction()

zd_man_page(zombie-defence 6 "an idle zombie-defence game")
if(ZD_BUILD_SERVER)
  zd_man_page(zombie-defence-server 8 "the reference game server for Summoner's Last Stand")
endif()
add_custom_target(man_pages ALL DEPENDS ${pages})
set(ZD_MAN_PAGES ${pages} CACHE INTERNAL "The man pages the build makes")
