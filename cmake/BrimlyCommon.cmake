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
  add_compile_options(-fsanitize=${BRIMLY_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${BRIMLY_SANITIZE})
endif()

# Display tests run under a private X server and session bus so nothing outlives them.
set(BRIMLY_GUI_RUNNER ${CMAKE_SOURCE_DIR}/tests/gui-run)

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
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  if(T_ENV)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()
