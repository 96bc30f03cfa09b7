find_package(fmt REQUIRED)
add_library(brimly_fd STATIC ${CMAKE_CURRENT_LIST_DIR}/fd.cpp)
target_include_directories(brimly_fd PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brimly_fd PUBLIC fmt::fmt PRIVATE brimly_warnings)
