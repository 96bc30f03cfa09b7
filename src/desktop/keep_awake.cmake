# Keep-awake switch and desktop.json; the helper program lives in platform/keep_awake_helper.
find_package(nlohmann_json REQUIRED)
add_library(brimly_keep_awake STATIC
  ${CMAKE_CURRENT_LIST_DIR}/keep_awake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_settings.cpp)
target_include_directories(brimly_keep_awake PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brimly_keep_awake
  PUBLIC brimly_process
  PRIVATE brimly_file_io brimly_utf8 nlohmann_json::nlohmann_json brimly_warnings)
add_dependencies(brimly_keep_awake brimly-keep-awake)
