# What keeps a cold build and every test inside a small machine's budget: the compiler cache shared across folders, a
# fast linker, unity builds, precompiled headers and light code for the programs that only test.
#
# Each is a cache option, so one can be turned off to find a fault it hides or to measure what it pays:
#   -DLW_UNITY_BUILD=OFF  -DLW_PRECOMPILED_HEADERS=OFF  -DLW_FAST_LINKER=OFF  -DLW_TEST_COMPILE_OPTIONS=
#   -DLW_FULL_DEBUG_INFO=ON
# Included from the top CMakeLists.txt before any target; lw_tune_targets() runs after every folder is added.

# The compiler cache. Paths below the project become relative (base_dir) and the working folder is left out of the hash
# (hash_dir), so a build in another folder can reuse what this one cached; set here rather than in the user's
# configuration, so a fresh machine and CI behave the same. Precompiled headers need the pch_defines and time_macros
# sloppinesses. A limit: CMake (3.25) writes the unity batch sources with the absolute paths of the files they
# include, so a batch hits only in a folder at the same path (CI's fixed workspace, a rebuild after a clean); the
# precompiled headers themselves hit from any folder.
find_program(CCACHE_PROGRAM ccache)
find_program(LW_ENV_PROGRAM env)
if(CCACHE_PROGRAM AND LW_ENV_PROGRAM)
  set(LW_CCACHE_LAUNCHER ${LW_ENV_PROGRAM} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${LW_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${LW_CCACHE_LAUNCHER})
endif()

# The linker: mold, else lld; both link the test programs many times faster than the default one.
option(LW_FAST_LINKER "Link with mold or lld when installed" ON)
if(LW_FAST_LINKER)
  find_program(LW_MOLD mold)
  find_program(LW_LLD ld.lld)
  if(LW_MOLD)
    add_link_options(-fuse-ld=mold)
  elseif(LW_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Unity builds: the sources of a target are compiled a batch at a time, so the shared headers are parsed once per batch.
# A file that cannot share a batch (it defines a macro or a name another file of its target also defines) is fixed;
# where that is not possible, set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON) beside it,
# with the reason.
# Most of a batch's cost that does not grow with its sources is the kernel's: mapping and faulting in the compiler's
# memory for the headers. Measured on one core, two test batches of 8 took 31.6 s and the same 16 files in one batch
# 18.4 s; two library batches (-O2) 45.0 s against 38.8 s. Test programs are built at -O0, where that cost is most of
# the batch, so they take larger batches than the libraries.
# The program's own code carries line tables and function names (-g1: backtraces, profiles, stepping by line in a
# debugger), not every local variable's location, which costs a sixth of its compile time and more of its links.
option(LW_FULL_DEBUG_INFO "Full debugging information (-g) in a RelWithDebInfo build" OFF)
if(NOT LW_FULL_DEBUG_INFO AND CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  foreach(lang IN ITEMS C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

option(LW_UNITY_BUILD "Compile each target's sources in batches" ON)
set(LW_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch of a library or program")
set(LW_TEST_UNITY_BATCH_SIZE 32 CACHE STRING "Sources per unity batch of a test program, its support or a gallery")
if(LW_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${LW_UNITY_BATCH_SIZE})
  # In a batch, GCC takes each included source for a header and warns that a test deriving from a fixture of the
  # source's own anonymous namespace "uses the anonymous namespace", which is only true of headers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

# Test programs, their support and the galleries need neither optimising nor full debug information: -O0 and line
# tables only. The libraries they test keep the build type's flags, so a test still runs the code that ships. Builds
# with sanitizers or fuzzing, and Debug builds, keep their own flags everywhere.
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release|MinSizeRel)$" AND NOT LW_SANITIZE AND NOT LW_BUILD_FUZZ)
  set(lw_default_test_options -O0 -g1)
else()
  set(lw_default_test_options "")
endif()
set(LW_TEST_COMPILE_OPTIONS "${lw_default_test_options}" CACHE STRING
  "Compile options of test programs, test support and galleries (appended after the build type's)")

# Precompiled headers: what nearly every test includes (the standard library, Qt, GoogleTest) is compiled once per
# kind of test program and reused by every program of that kind. A reused header is only valid for the same flags and
# the same macros it looks at, so each kind has its own host target with the flags of its users: test programs without
# windows, and test programs with windows (these also see QtTest, which looks at the QT_*_LIB macros, so their host
# links what they all link). GCC says so (-Winvalid-pch) and compiles without it when a target does not match. Clang
# refuses a mismatched header outright, so the clang builds (sanitizers, fuzzing) do without.
# The libraries are compiled without one in every build. A header precompiled into every batch hides a source that
# uses a class without including it, and the clang builds, which have no such header, then stop on it. The libraries
# are optimised, so parsing the headers is a small part of their batches (measured: 19.9 s against 18.7 s for a
# foundation batch), and the two hosts the libraries needed are not compiled at all.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(lw_default_pch ON)
else()
  set(lw_default_pch OFF)
endif()
option(LW_PRECOMPILED_HEADERS "Precompile the headers nearly every source includes" ${lw_default_pch})

set(LW_PCH_CORE_HEADERS
  <algorithm> <cmath> <cstdint> <functional> <memory> <mutex> <optional> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QLocale> <QObject>
  <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QVariant> <QVariantMap>)
set(LW_PCH_WIDGETS_HEADERS ${LW_PCH_CORE_HEADERS}
  <QApplication> <QComboBox> <QDialog> <QHBoxLayout> <QHeaderView> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMenu>
  <QPainter> <QPushButton> <QVBoxLayout> <QWidget>)
set(LW_PCH_TESTS_CORE_HEADERS ${LW_PCH_CORE_HEADERS} <QElapsedTimer> <QTemporaryDir> <gtest/gtest.h>)
set(LW_PCH_TESTS_GUI_HEADERS ${LW_PCH_WIDGETS_HEADERS} <QElapsedTimer> <QTemporaryDir> <QTest> <gtest/gtest.h>)

# The test programs do not look for test data through QtTest, whose per-folder macros would make every test program's
# header its own: QtTest's definitions are kept to the one that says it is linked.
if(LW_PRECOMPILED_HEADERS AND TARGET Qt6::Test)
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
endif()

# lw_pch_host(<host> <headers-variable> <test options true/false> <libraries...>)
function(lw_pch_host host headers test)
  add_library(${host} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/host.cpp)
  set_target_properties(${host} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
  target_link_libraries(${host} PRIVATE ${ARGN})
  target_compile_definitions(${host} PRIVATE QT_NO_KEYWORDS)
  target_compile_options(${host} PRIVATE ${LW_WARNINGS})
  if(test)
    target_compile_options(${host} PRIVATE ${LW_TEST_COMPILE_OPTIONS})
  endif()
  target_precompile_headers(${host} PRIVATE ${${headers}})
endfunction()

# lw_links_to(<target> <library> <out>): whether <target> links <library>, directly or through other targets.
function(lw_links_to target library out)
  get_property(known GLOBAL PROPERTY lw_links_${target}_${library} SET)
  if(known)
    get_property(result GLOBAL PROPERTY lw_links_${target}_${library})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set(result FALSE)
  get_target_property(imported ${target} IMPORTED)
  set(links)
  if(NOT imported)
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND links ${interface})
  endif()
  foreach(link IN LISTS links)
    if(link STREQUAL library)
      set(result TRUE)
      break()
    endif()
    if(TARGET ${link})
      get_target_property(aliased ${link} ALIASED_TARGET)
      if(aliased)
        set(link ${aliased})
      endif()
      if(link STREQUAL library)
        set(result TRUE)
        break()
      endif()
      lw_links_to(${link} ${library} sub)
      if(sub)
        set(result TRUE)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY lw_links_${target}_${library} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# lw_is_test_target(<target> <out>): true for programs that only test or show (tests, their support, galleries, fuzz
# programs; under LW_BUILD_FUZZ the test options are empty).
function(lw_is_test_target target out)
  if(target MATCHES "^(test_|lw_testsupport|lw_gallery_|fuzz_)")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# lw_pch_kind(<target> <out>): the host whose precompiled header <target> reuses, or nothing. The GoogleTest programs
# and their support reuse one; the libraries include what they use (above); single-source programs (galleries, tools,
# fuzz replays) gain nothing from it.
function(lw_pch_kind target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(target MATCHES "^test_" AND type STREQUAL "EXECUTABLE" AND TARGET lw_pch_tests_core)
    lw_links_to(${target} Qt6::Test qttest)
    lw_links_to(${target} Qt6::Widgets widgets)
    lw_links_to(${target} Qt6::Network network)
    if(NOT qttest)
      set(${out} lw_pch_tests_core PARENT_SCOPE)
    elseif(widgets AND network)
      set(${out} lw_pch_tests_gui PARENT_SCOPE)
    endif()
  elseif(target STREQUAL "lw_testsupport_common" AND TARGET lw_pch_tests_core)
    set(${out} lw_pch_tests_core PARENT_SCOPE)
  endif()
endfunction()

# lw_moc_without_pch(<target> <folder>): the file that gathers a target's moc output is compiled without the precompiled
# header. The moc code includes what it uses, and measured that way it compiles as fast as with the header (13.2 s
# against 12.4 s for the largest); an empty one (its classes' moc included where they are defined) then takes 0.1 s
# instead of the seconds it takes to load a header of 150-220 MB.
function(lw_moc_without_pch target dir)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
  if(NOT autogen_dir)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(autogen_dir ${binary_dir}/${target}_autogen)
  endif()
  set_source_files_properties(${autogen_dir}/mocs_compilation.cpp DIRECTORY ${dir}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# lw_automoc_only_where_needed(<target>): moc runs for a target only when one of its sources, or the header beside
# one, declares a class moc must see. Most targets have none, and each would still pay a scan of its files and the
# compilation of an empty file.
function(lw_automoc_only_where_needed target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${source_dir}/${source}")
    endif()
    get_filename_component(folder "${source}" DIRECTORY)
    get_filename_component(stem "${source}" NAME_WLE)
    foreach(file IN ITEMS "${source}" "${folder}/${stem}.h")
      if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
        file(STRINGS "${file}" declared REGEX "Q_(OBJECT|GADGET|NAMESPACE|PLUGIN_METADATA)" LIMIT_COUNT 1)
        if(declared)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# lw_tune_targets(<folder>): gives every target below <folder> its light flags and its precompiled header.
function(lw_tune_targets dir)
  if(dir STREQUAL CMAKE_SOURCE_DIR AND LW_PRECOMPILED_HEADERS)
    if(TARGET GTest::gtest)
      lw_pch_host(lw_pch_tests_core LW_PCH_TESTS_CORE_HEADERS TRUE Qt6::Core GTest::gtest)
      lw_pch_host(lw_pch_tests_gui LW_PCH_TESTS_GUI_HEADERS TRUE
        Qt6::Widgets Qt6::Gui Qt6::Network Qt6::Test Qt6::Core GTest::gtest)
    endif()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    lw_automoc_only_where_needed(${target})
    lw_is_test_target(${target} is_test)
    if(is_test AND LW_TEST_COMPILE_OPTIONS)
      target_compile_options(${target} PRIVATE ${LW_TEST_COMPILE_OPTIONS})
    endif()
    if(is_test AND LW_UNITY_BUILD)
      set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${LW_TEST_UNITY_BATCH_SIZE})
    endif()
    if(LW_PRECOMPILED_HEADERS)
      lw_pch_kind(${target} kind)
      if(kind)
        target_precompile_headers(${target} REUSE_FROM ${kind})
        lw_moc_without_pch(${target} ${dir})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    lw_tune_targets(${sub})
  endforeach()
endfunction()
