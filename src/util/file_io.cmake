add_library(brimly_file_io STATIC ${CMAKE_CURRENT_LIST_DIR}/file_io.cpp)
target_include_directories(brimly_file_io PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brimly_file_io PUBLIC brimly_fd PRIVATE brimly_warnings)
