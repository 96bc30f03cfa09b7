add_library(brimly_process STATIC ${CMAKE_CURRENT_LIST_DIR} / process.cpp)
    target_include_directories(brimly_process PUBLIC ${CMAKE_SOURCE_DIR} / src)
        target_link_libraries(brimly_process PUBLIC brimly_fd PRIVATE brimly_warnings)
