# config.toml: default text and the one migration.
find_package(fmt REQUIRED)
find_package(tomlplusplus REQUIRED)
add_library(brimly_account_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/account_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/account_settings_migration.cpp)
target_include_directories(brimly_account_settings PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(brimly_account_settings PRIVATE
  BRIMLY_CLOUD_ORIGIN="${BRIMLY_CLOUD_ORIGIN}"
  BRIMLY_AUTH_TENANT="${BRIMLY_AUTH_TENANT}")
target_link_libraries(brimly_account_settings
  PRIVATE brimly_startup brimly_file_io brimly_utf8 brimly_uuid brimly_fd fmt::fmt
          tomlplusplus::tomlplusplus brimly_warnings)
