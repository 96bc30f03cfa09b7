# Shared compile settings, dependency lookups and test helpers.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Warnings every target of ours gets (link it PRIVATE).
add_library(brimly_warnings INTERFACE)
target_compile_options(brimly_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(BRIMLY_WERROR)
  target_compile_options(brimly_warnings INTERFACE -Werror)
endif()

if(BRIMLY_SANITIZE)
  # A report stops the process, so it fails its test instead of scrolling past.
  add_compile_options(-fsanitize=${BRIMLY_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${BRIMLY_SANITIZE})
endif()

# Clang builds the fuzz targets; std::expected needs clang 16 and a word to libstdc++.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
    message(FATAL_ERROR "clang 16 or newer is needed (found ${CMAKE_CXX_COMPILER_VERSION})")
  endif()
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/clang_std_expected.h>")
endif()

# Display tests run under a private X server and session bus so nothing outlives them.
set(BRIMLY_GUI_RUNNER ${CMAKE_SOURCE_DIR}/tests/gui-run)

# Test groups: a build target per group builds only that group's tests, so the sanitizer
# builds need not build the rest. "headless" holds every test that runs without a display,
# and each label is a group of its own ("threads" for the TSan build).
function(brimly_add_to_test_group group)
  set_property(GLOBAL APPEND PROPERTY BRIMLY_TEST_GROUP_${group} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY BRIMLY_TEST_GROUPS ${group})
endfunction()

# Makes the target tests_<group> for every group; call once, after every test is added.
function(brimly_add_test_group_targets)
  get_property(groups GLOBAL PROPERTY BRIMLY_TEST_GROUPS)
  list(REMOVE_DUPLICATES groups)
  foreach(group ${groups})
    get_property(targets GLOBAL PROPERTY BRIMLY_TEST_GROUP_${group})
    add_custom_target(tests_${group})
    add_dependencies(tests_${group} ${targets})
  endforeach()
endfunction()

# brimly_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [GUI] [TIMEOUT s])
# One GoogleTest binary, registered as one CTest test.
function(brimly_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  find_package(GTest REQUIRED)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main brimly_warnings)
  if(T_GUI)
    add_test(NAME ${T_NAME} COMMAND ${BRIMLY_GUI_RUNNER} $<TARGET_FILE:${T_NAME}>)
    list(APPEND T_LABELS gui)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    brimly_add_to_test_group(headless ${T_NAME})
  endif()
  foreach(label ${T_LABELS})
    brimly_add_to_test_group(${label} ${T_NAME})
  endforeach()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  if(T_ENV)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()
