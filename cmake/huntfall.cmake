# Helpers shared by every CMakeLists.txt of the project.

# -Wno-restrict: GCC 12 reports false overlaps in std::string appends at -O3 (its bug 105651).
set(HF_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-restrict)
if(HF_FUZZ)
  # The fuzz tree is clang's; GCC's tree is the one that holds the code to its warnings.
  set(HF_WARNINGS -w)
endif()

# Adds every direct subfolder of DIR that has a CMakeLists.txt, recursing through folders
# that have none (src/platform/kits/joystick sits two levels down).
function(hf_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child})
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${child})
      if(EXISTS ${child}/CMakeLists.txt)
        add_subdirectory(${child})
      else()
        hf_add_subdirectories(${rel})
      endif()
    endif()
  endforeach()
endfunction()

# A folder of links under the build tree that holds only FOLDERS of src/: the include root of a
# library, so that its files (and those of everything that links it) see these folders and no
# others of src/. Sets OUT to the root.
function(hf_include_root name out)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARGN})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# hf_library(NAME [DEPS libs...] [REGISTERS header function]): a static library of every .cpp
# in the calling folder. REGISTERS names the function that adds the library's component types
# (declared in that header); every test and benchmark program that links the library calls it
# from its main (hf_registration_main), and the game calls it at start-up.
function(hf_library name)
  cmake_parse_arguments(A "" "" "DEPS;REGISTERS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  # The platform's libraries see platform/ (and what they link), the art its own folder: no
  # include of a game header can compile in them.
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX MATCH "^[^/]+" top ${rel})
  hf_include_root(${top} root ${top})
  target_include_directories(${name} PUBLIC ${root})
  target_compile_options(${name} PRIVATE ${HF_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(A_REGISTERS)
    set_property(TARGET ${name} PROPERTY HF_REGISTERS ${A_REGISTERS})
  endif()
endfunction()

# Writes a main for program NAME that registers the component types of the libraries in DEPS
# that have any (each registers the libraries it is built on first), then runs the program's
# tests or benchmarks. KIND is "test" or "bench". Sets OUT to the file.
function(hf_registration_main name kind out)
  set(includes "")
  set(calls "")
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      get_target_property(registers ${dep} HF_REGISTERS)
      if(registers)
        list(LENGTH registers n)
        math(EXPR last "${n} - 1")
        foreach(i RANGE 0 ${last} 2)
          math(EXPR j "${i} + 1")
          list(GET registers ${i} header)
          list(GET registers ${j} function)
          string(APPEND includes "#include \"${header}\"\n")
          string(APPEND calls "  ${function}(hf::TypeRegistry::global());\n")
        endforeach()
      endif()
      # Start-up wiring the game does too (HF_STARTUP: header, then a function of no arguments),
      # such as filling in the render system's model source from the art.
      get_target_property(startup ${dep} HF_STARTUP)
      if(startup)
        list(GET startup 0 header)
        list(GET startup 1 function)
        string(APPEND includes "#include \"${header}\"\n")
        string(APPEND calls "  ${function}();\n")
      endif()
    endif()
  endforeach()
  if(kind STREQUAL "test")
    set(framework "#include <gtest/gtest.h>")
    set(init "  ::testing::InitGoogleTest(&argc, argv);")
    set(run "  return RUN_ALL_TESTS();")
  else()
    set(framework "#include <benchmark/benchmark.h>")
    set(init "  ::benchmark::Initialize(&argc, argv);\n  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;")
    set(run "  ::benchmark::RunSpecifiedBenchmarks();\n  ::benchmark::Shutdown();\n  return 0;")
  endif()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_main.cpp)
  file(GENERATE OUTPUT ${file} CONTENT
"// Made by hf_registration_main (cmake/huntfall.cmake): the component types of the libraries
// this program links are registered before anything runs, as the game's start-up does.
${framework}

#include \"platform/core/type_registry.h\"
${includes}
int main(int argc, char** argv) {
${init}
${calls}${run}
}
")
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# hf_test(NAME [DEPS libs...] [LABELS labels...]): one test program of every .cpp in the
# calling folder. Label "gl": its tests draw, and scripts/test runs them a second time in an
# OpenGL ES context.
function(hf_test name)
  cmake_parse_arguments(A "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  hf_registration_main(${name} test main ${A_DEPS})
  add_executable(${name} ${srcs} ${main})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${HF_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    HF_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HF_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${A_DEPS} hf_sanitizer_defaults GTest::gtest GTest::gmock)
  if(HF_SANITIZE)
    # Listing and running the tests both go through it (see the script for the one case it catches).
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
      ${PROJECT_SOURCE_DIR}/cmake/rerun_on_checker_crash.sh)
  endif()
  # A windowed game keeps its navigation meshes under the XDG cache folder: point that into the
  # build tree so a test run neither writes into the user's home nor reads what a game left there.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "HF_ASSETS=${PROJECT_SOURCE_DIR}/assets"
      ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${CMAKE_BINARY_DIR}/test-cache"
      LABELS "${A_LABELS}")
endfunction()

# hf_bench(NAME [DEPS libs...]): one Google Benchmark program of every .cpp in the folder.
function(hf_bench name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  hf_registration_main(${name} bench main ${A_DEPS})
  add_executable(${name} ${srcs} ${main})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${HF_WARNINGS})
  target_compile_definitions(${name} PRIVATE HF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
