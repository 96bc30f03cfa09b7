# Start-up: state directory, port, token, page globals, the context thread.
find_package(fmt REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)
add_library(brimly_startup STATIC
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_state_dir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_token.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_init_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_context_thread.cpp)
target_include_directories(brimly_startup PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brimly_startup
  PUBLIC fmt::fmt
  PRIVATE brimly_file_io brimly_utf8 brimly_uuid brimly_fd ICU::uc Threads::Threads brimly_warnings)
