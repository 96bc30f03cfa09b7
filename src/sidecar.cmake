# Agent-server launch: executable choice, login-shell environment, proxy list, log.
find_package(fmt REQUIRED)
add_library(brimly_sidecar STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sidecar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/launch_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/login_shell_env.cpp
  ${CMAKE_CURRENT_LIST_DIR}/env_capture_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/no_proxy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_log.cpp)
target_include_directories(brimly_sidecar PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brimly_sidecar
  PUBLIC brimly_process brimly_startup
  PRIVATE brimly_file_io brimly_utf8 fmt::fmt Threads::Threads brimly_warnings)
