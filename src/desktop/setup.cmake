# The setup step and the handlers of the running application.
add_library(brimly_setup STATIC
  ${CMAKE_CURRENT_LIST_DIR}/setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lifecycle.cpp)
target_include_directories(brimly_setup PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brimly_setup
  PUBLIC brimly_framework_core brimly_keep_awake brimly_sidecar brimly_startup vyx_stt
  PRIVATE brimly_platform brimly_warnings)
