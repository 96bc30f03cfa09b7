# The application executable.
add_executable(brimly-tessaro
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run.cpp)
target_link_libraries(brimly-tessaro PRIVATE
  brimly_dispatcher brimly_setup brimly_startup brimly_account_settings brimly_context
  brimly_platform brimly_framework_gtk brimly_framework_plugins brimly_account_auth brimly_warnings)
add_dependencies(brimly-tessaro brimly-keep-awake)
