# One library target per module folder, with its level. A module may link only
# to modules on lower levels; lumarbo_module() refuses anything else.
#
#   lumarbo_module(NAME <target> LEVEL <n> [SHARED] [DEPS <targets>...]
#                  [LIBS <external libraries>...] [PEERS <same-level targets>...])
#
# Sources are every .cpp/.c under the calling folder (recursively), so several
# people can add files to one module without touching its CMakeLists.txt.

define_property(TARGET PROPERTY LUMARBO_LEVEL
  BRIEF_DOCS "Module level" FULL_DOCS "Level of a Lumarbo module; links only go downwards.")
define_property(TARGET PROPERTY LUMARBO_PEERS
  BRIEF_DOCS "Same-level modules" FULL_DOCS "Same-level modules a Lumarbo module may link.")

function(lumarbo_module)
  cmake_parse_arguments(M "SHARED;UNUSED" "NAME;LEVEL" "DEPS;LIBS;PEERS;EXTRA_DIRS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # A subfolder with a CMakeLists.txt of its own is a module of its own.
  file(GLOB_RECURSE _own_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_list IN LISTS _own_lists)
    get_filename_component(_sub ${_list} DIRECTORY)
    list(FILTER _src EXCLUDE REGEX "^${_sub}/")
  endforeach()
  foreach(_d IN LISTS M_EXTRA_DIRS)
    file(GLOB_RECURSE _more CONFIGURE_DEPENDS ${_d}/*.cpp ${_d}/*.c)
    list(APPEND _src ${_more})
  endforeach()
  foreach(_dep IN LISTS M_DEPS)
    if(NOT TARGET ${_dep})
      message(FATAL_ERROR "${M_NAME}: dependency ${_dep} is not defined yet (define lower levels first)")
    endif()
    get_target_property(_lvl ${_dep} LUMARBO_LEVEL)
    if(NOT _lvl LESS M_LEVEL)
      message(FATAL_ERROR "${M_NAME} (level ${M_LEVEL}) may not use ${_dep} (level ${_lvl})")
    endif()
  endforeach()
  # A peer sits on the same level and is defined before: naming a higher
  # target as a peer would be an upward link by another name.
  foreach(_peer IN LISTS M_PEERS)
    if(NOT TARGET ${_peer})
      message(FATAL_ERROR "${M_NAME}: peer ${_peer} is not defined yet (define lower levels first)")
    endif()
    get_target_property(_lvl ${_peer} LUMARBO_LEVEL)
    if(NOT _lvl EQUAL M_LEVEL)
      message(FATAL_ERROR "${M_NAME} (level ${M_LEVEL}) may not name ${_peer} (level ${_lvl}) as a peer")
    endif()
  endforeach()
  # Every module is a shared library: the program, the Tamsk2D library and
  # the plug-in must share one copy of each process-wide singleton.
  if(_src)
    add_library(${M_NAME} SHARED ${_src})
  else()
    add_library(${M_NAME} INTERFACE)
  endif()
  set_target_properties(${M_NAME} PROPERTIES LUMARBO_LEVEL ${M_LEVEL} LUMARBO_PEERS "${M_PEERS}")
  # No module compiles before the includes are checked against the levels.
  add_dependencies(${M_NAME} check_levels)
  get_target_property(_type ${M_NAME} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${M_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPS} ${M_LIBS} ${M_PEERS})
  else()
    target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS} ${M_LIBS} ${M_PEERS})
    # Every symbol must come from the module or what it names: a lower
    # library calling up would otherwise still link. The sanitizers' runtime
    # is supplied by the program, so those builds leave the check out.
    if(NOT LUMARBO_SANITIZE)
      target_link_options(${M_NAME} PRIVATE LINKER:--no-undefined)
    endif()
  endif()
endfunction()

# One test program per module: every .cpp under tests/<module>/.
function(lumarbo_test)
  cmake_parse_arguments(T "GUI" "MODULE" "LIBS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  set(_exe test_${T_MODULE})
  add_executable(${_exe} ${_src})
  target_link_libraries(${_exe} PRIVATE ${T_MODULE} ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${_exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${_exe} PRIVATE
    LUMARBO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    LUMARBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LUMARBO_TEST_PROGRAM="${_exe}")
  add_test(NAME ${T_MODULE} COMMAND ${_exe} --gtest_brief=1)
  set(_env "QT_QPA_PLATFORM=offscreen")
  set_tests_properties(${T_MODULE} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 900)
endfunction()

# One benchmark program per folder under bench/.
function(lumarbo_bench)
  cmake_parse_arguments(B "" "NAME" "LIBS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(bench_${B_NAME} ${_src})
  target_link_libraries(bench_${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Called once every module is defined: whatever a module links, through DEPS,
# LIBS, PEERS or a plain target_link_libraries, must lie on a lower level or be
# a peer it named. Targets defined after the module (higher ones) can only be
# checked here.
function(lumarbo_check_links)
  get_property(_dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  set(_targets)
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_sub DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    get_property(_here DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND _targets ${_here})
  endwhile()
  foreach(_t IN LISTS _targets)
    get_target_property(_lvl ${_t} LUMARBO_LEVEL)
    if(_lvl STREQUAL "_lvl-NOTFOUND")
      continue()
    endif()
    get_target_property(_peers ${_t} LUMARBO_PEERS)
    get_target_property(_type ${_t} TYPE)
    set(_links)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_t} LINK_LIBRARIES)
    endif()
    get_target_property(_ilinks ${_t} INTERFACE_LINK_LIBRARIES)
    foreach(_l IN LISTS _links _ilinks)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _l "${_l}")
      if(NOT _l OR NOT TARGET ${_l})
        continue()
      endif()
      get_target_property(_other ${_l} LUMARBO_LEVEL)
      if(_other STREQUAL "_other-NOTFOUND")
        continue()
      endif()
      if(_other LESS _lvl)
        continue()
      endif()
      if(_other EQUAL _lvl AND _l IN_LIST _peers)
        continue()
      endif()
      message(FATAL_ERROR "${_t} (level ${_lvl}) may not link ${_l} (level ${_other})")
    endforeach()
  endforeach()
endfunction()
