# brimly_url: the WHATWG URL parser (hosts through ICU's UTS #46).
pkg_check_modules(BRIMLY_ICU_UC REQUIRED IMPORTED_TARGET GLOBAL icu-uc)

add_library(brimly_url STATIC
  ${CMAKE_CURRENT_LIST_DIR}/url.cpp
  ${CMAKE_CURRENT_LIST_DIR}/url_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/url_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/url_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/url_percent.cpp
)
target_include_directories(brimly_url PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brimly_url PUBLIC PkgConfig::BRIMLY_ICU_UC PRIVATE brimly_warnings)
