# Chooses the folder the asset table is made from and what it depends on:
# the web interface's build output when the front end exists (built here with npm unless
# BRIMLY_FRONTEND_BUILD is off, in which case frontend/dist must already exist), else
# the placeholder page, so the table and its policy are real either way.
# Sets BRIMLY_ASSET_SOURCE_DIR and BRIMLY_ASSET_INPUTS.
option(BRIMLY_FRONTEND_BUILD "Build the web interface (npm run build) as part of the build" ON)
set(frontend_dir ${CMAKE_SOURCE_DIR}/frontend)

if(NOT EXISTS ${frontend_dir}/package.json)
  set(BRIMLY_ASSET_SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures/placeholder-page)
  file(GLOB_RECURSE BRIMLY_ASSET_INPUTS CONFIGURE_DEPENDS ${BRIMLY_ASSET_SOURCE_DIR}/*)
  return()
endif()

set(BRIMLY_ASSET_SOURCE_DIR ${frontend_dir}/dist)
if(NOT BRIMLY_FRONTEND_BUILD)
  if(NOT EXISTS ${BRIMLY_ASSET_SOURCE_DIR}/index.html)
    message(FATAL_ERROR "BRIMLY_FRONTEND_BUILD is off but ${BRIMLY_ASSET_SOURCE_DIR} holds no build")
  endif()
  file(GLOB_RECURSE BRIMLY_ASSET_INPUTS CONFIGURE_DEPENDS ${BRIMLY_ASSET_SOURCE_DIR}/*)
  return()
endif()

find_program(BRIMLY_NPM npm REQUIRED)
if(NOT EXISTS ${frontend_dir}/node_modules)
  message(FATAL_ERROR "${frontend_dir}/node_modules is missing: run scripts/setup first "
                      "(or configure with -DBRIMLY_FRONTEND_BUILD=OFF over a built frontend/dist)")
endif()
file(GLOB_RECURSE frontend_sources CONFIGURE_DEPENDS
  ${frontend_dir}/src/* ${frontend_dir}/public/*)
file(GLOB frontend_top_files CONFIGURE_DEPENDS LIST_DIRECTORIES false
  ${frontend_dir}/*.html ${frontend_dir}/*.json ${frontend_dir}/*.ts ${frontend_dir}/*.js
  ${frontend_dir}/*.mjs ${frontend_dir}/*.cjs)
set(frontend_stamp ${CMAKE_CURRENT_BINARY_DIR}/frontend-dist.stamp)
add_custom_command(
  OUTPUT ${frontend_stamp}
  COMMAND ${BRIMLY_NPM} run --silent build
  COMMAND ${CMAKE_COMMAND} -E touch ${frontend_stamp}
  WORKING_DIRECTORY ${frontend_dir}
  DEPENDS ${frontend_sources} ${frontend_top_files}
  COMMENT "Building the web interface"
  USES_TERMINAL
  VERBATIM)
set(BRIMLY_ASSET_INPUTS ${frontend_stamp})
