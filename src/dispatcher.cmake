# The command table and the shell's own commands.
add_library(brimly_dispatcher STATIC
  ${CMAKE_CURRENT_LIST_DIR}/dispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop/shell_commands.cpp)
target_include_directories(brimly_dispatcher PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brimly_dispatcher
  PUBLIC brimly_framework_core brimly_keep_awake brimly_startup brimly_updates
         brimly_account_auth_command brimly_studio brimly_dictation
         brimly_plugin_autostart brimly_plugin_dialog brimly_plugin_opener brimly_utf8
  PRIVATE brimly_warnings)
