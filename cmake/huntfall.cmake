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

# Our own libraries are always linked whole: component types register themselves from static
# initialisers, and a plain static link would drop every file nothing calls by name.
function(hf_link target scope)
  foreach(lib ${ARGN})
    if(lib MATCHES "^hf_" AND NOT lib MATCHES "^hf_ext_")
      target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    else()
      target_link_libraries(${target} ${scope} ${lib})
    endif()
  endforeach()
endfunction()

# hf_library(NAME [DEPS libs...]): a static library of every .cpp in the calling folder.
function(hf_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${HF_WARNINGS})
  hf_link(${name} PUBLIC ${A_DEPS})
endfunction()

# hf_test(NAME [DEPS libs...] [LABELS labels...]): one test program of every .cpp in the
# calling folder. Label "gl": its tests draw, and scripts/test runs them a second time in an
# OpenGL ES context.
function(hf_test name)
  cmake_parse_arguments(A "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${HF_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    HF_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HF_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  hf_link(${name} PRIVATE ${A_DEPS} hf_sanitizer_defaults GTest::gtest GTest::gmock GTest::gtest_main)
  if(HF_SANITIZE)
    # Listing and running the tests both go through it (see the script for the one case it catches).
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
      ${PROJECT_SOURCE_DIR}/cmake/rerun_on_checker_crash.sh)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "HF_ASSETS=${PROJECT_SOURCE_DIR}/assets" LABELS "${A_LABELS}")
endfunction()

# hf_bench(NAME [DEPS libs...]): one Google Benchmark program of every .cpp in the folder.
function(hf_bench name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${HF_WARNINGS})
  target_compile_definitions(${name} PRIVATE HF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  hf_link(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
