# Shared helpers: one static library per source folder, one test program per test folder.

set(LW_WARNINGS -Wall -Wextra)
set(LW_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)

# Under the sanitizers a report fails its test even when the exit status cannot say so: a thread that ends while the
# program exits reports after main has returned 0.
set(LW_TEST_SANITIZER_PROPERTIES "")
if(LW_SANITIZE)
  set(LW_TEST_SANITIZER_PROPERTIES
    FAIL_REGULAR_EXPRESSION "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error: ")
endif()

# lw_library(<target> [DEPS <targets...>] [EXCLUDE <files...>])
# Builds every .cpp of the calling folder (not its sub-folders) into a static library whose
# include root is src/, so headers are included as "foundation/QKErrorController.h".
function(lw_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  # A folder made ready for a library whose first source has not landed yet builds nothing.
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources} ${headers})
  set_target_properties(${target} PROPERTIES LW_LIBRARY TRUE)
  target_include_directories(${target} PUBLIC ${LW_SOURCE_ROOT})
  target_compile_options(${target} PRIVATE ${LW_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
endfunction()

# lw_tests(<name> [GUI] DEPS <targets...>)
# Builds every .cpp of the calling test folder into one GoogleTest program and registers each case with CTest.
function(lw_tests name)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${LW_WARNINGS})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} lw_testsupport_gui)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} lw_testsupport)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LEDGERWICK_RESOURCES=${CMAKE_SOURCE_DIR}/resources;LEDGERWICK_BUILD_RESOURCES=${CMAKE_BINARY_DIR}/resources"
               TIMEOUT 300 ${LW_TEST_SANITIZER_PROPERTIES})
endfunction()

