# The application executable. Its libraries are a target of their own so the
# start-up benchmark builds the same program with its trace recorder.
add_library(brimly_app_libraries INTERFACE)
target_link_libraries(brimly_app_libraries INTERFACE
  brimly_dispatcher brimly_setup brimly_startup brimly_account_settings brimly_context
  brimly_platform brimly_framework_gtk brimly_framework_plugins brimly_account_auth)
add_executable(brimly-tessaro
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run.cpp)
target_link_libraries(brimly-tessaro PRIVATE brimly_app_libraries brimly_warnings)
add_dependencies(brimly-tessaro brimly-keep-awake brimly_web_process_module)
# The web processes' module, in the folder the backend points the engine at.
set_target_properties(brimly_web_process_module PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/src/web-process)
include(GNUInstallDirs)
install(TARGETS brimly_web_process_module LIBRARY DESTINATION ${CMAKE_INSTALL_DATADIR}/brimly-tessaro/web-process)
