find_package(ICU REQUIRED COMPONENTS uc)
add_library(brimly_utf8 STATIC ${CMAKE_CURRENT_LIST_DIR}/utf8.cpp)
target_include_directories(brimly_utf8 PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brimly_utf8 PUBLIC ICU::uc PRIVATE brimly_warnings)
