# Target helpers shared by every folder: warnings as errors in our own code,
# static run time on Windows, tests that run natively or under Wine.

set(VB_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(VB_WINERUN ${VB_ROOT}/tools/winerun --dir ${CMAKE_BINARY_DIR}/wine)

# Windows binaries carry their run time inside; they import system DLLs only.
if(WIN32)
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
endif()

# -Wshadow: a name that hides another one in reach (a local, a member, a global) is
# read as the wrong object sooner or later.
# -Wconversion: a conversion that can change the value (double to float, 64 to 32 bits,
# an integer beyond a float's 24-bit mantissa, float to integer) is written out.
# Not -Wsign-conversion (clang's -Wconversion includes it): sizes and indices are
# int where the host records say so, and a cast at every container index says nothing.
function(vb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers -Wshadow -Wconversion -Wno-sign-conversion)
endfunction()

# Results of the float kernels must not depend on the compiler's choice to fuse.
add_compile_options(-ffp-contract=off)

# vb_library(NAME [STATIC|SHARED] SOURCES... [LIBS ...] [PUBLIC_LIBS ...])
function(vb_library name)
  cmake_parse_arguments(A "SHARED;INTERFACE" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  if(A_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${VB_ROOT})
    target_link_libraries(${name} INTERFACE ${A_PUBLIC_LIBS})
    return()
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
    set_target_properties(${name} PROPERTIES PREFIX "")
  else()
    add_library(${name} STATIC ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  endif()
  target_include_directories(${name} PUBLIC ${VB_ROOT})
  target_link_libraries(${name} PRIVATE ${A_LIBS} PUBLIC ${A_PUBLIC_LIBS})
  vb_warnings(${name})
endfunction()

function(vb_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${VB_ROOT})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  vb_warnings(${name})
endfunction()

# vb_test(NAME SOURCES... [LIBS ...] [TIMEOUT S] [TSAN])
# Natively every test case is its own ctest entry. Under Wine one process per
# executable keeps the run short (a Wine process takes about a second to start).
# TSAN marks an executable that `./run test` also builds and runs under the
# native-tsan preset (target `tsan_tests`; the list lands in tsan_tests.txt).
function(vb_test name)
  cmake_parse_arguments(A "TSAN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(A_TSAN AND NOT WIN32)
    set_property(GLOBAL APPEND PROPERTY VB_TSAN_TESTS ${name})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${VB_ROOT})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main)
  vb_warnings(${name})
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${A_TIMEOUT}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES TIMEOUT ${A_TIMEOUT})
  endif()
endfunction()

# vb_golden_dir(TARGET DIR): TARGET compares pictures with tests/support/Golden.h against
# the goldens in DIR (relative to the current source folder, usually `golden`): it links
# vb_test_golden and gets VB_GOLDEN_DIR, the folder's absolute path, as in
#   EXPECT_TRUE(vbtest::MatchesGolden(dib, VB_GOLDEN_DIR "/name.png"));
function(vb_golden_dir target dir)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE abs)
  target_compile_definitions(${target} PRIVATE VB_GOLDEN_DIR="${abs}")
  target_link_libraries(${target} PRIVATE vb_test_golden)
endfunction()

# vb_fuzz(NAME SOURCES... [LIBS ...] [CORPUS DIR])
function(vb_fuzz name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${VB_ROOT})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # All targets side by side in build/fuzz/fuzz/, where `./run test` runs them.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY VB_FUZZ_TARGETS ${name})
  vb_warnings(${name})
endfunction()

# vb_bench(NAME SOURCES... [LIBS ...])
function(vb_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${VB_ROOT})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  vb_warnings(${name})
endfunction()

# Called once after every test folder: the tsan_tests target and its list.
function(vb_finish_tsan_tests)
  get_property(tests GLOBAL PROPERTY VB_TSAN_TESTS)
  add_custom_target(tsan_tests)
  set(paths "")
  foreach(t ${tests})
    add_dependencies(tsan_tests ${t})
    string(APPEND paths "$<TARGET_FILE:${t}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/tsan_tests.txt CONTENT "${paths}")
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name
# order: each area (bench/<area>, fuzz/<area>, libs/<name>) owns its own.
function(vb_add_area_folders)
  file(GLOB areas LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT areas)
  foreach(area ${areas})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()
