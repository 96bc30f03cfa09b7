add_library(brimly_uuid STATIC ${CMAKE_CURRENT_LIST_DIR}/uuid.cpp)
target_include_directories(brimly_uuid PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brimly_uuid PRIVATE brimly_fd brimly_warnings)
