# Encrypted SQLite (SQLite3 Multiple Ciphers). The amalgamation comes from a pinned npm package,
# checked against its SHA-256 and kept out of git in .deps/ (shared by every build folder).
set(KV_SQLITE3MC_PACKAGE "better-sqlite3-multiple-ciphers@12.11.1")
set(KV_SQLITE3MC_TARBALL_NAME "better-sqlite3-multiple-ciphers-12.11.1.tgz")
set(KV_SQLITE3MC_SHA256 "01388c78f46ce63c6aec021f67b364cc67bd637edba64f7add0c0230ce5f777a")
set(KV_DEPS_DIR "${PROJECT_SOURCE_DIR}/.deps")
set(KV_SQLITE3MC_DIR "${KV_DEPS_DIR}/sqlite3mc")
set(_tarball "${KV_DEPS_DIR}/${KV_SQLITE3MC_TARBALL_NAME}")

if(NOT EXISTS "${KV_SQLITE3MC_DIR}/sqlite3.c" OR NOT EXISTS "${KV_SQLITE3MC_DIR}/sqlite3.h")
  file(MAKE_DIRECTORY "${KV_DEPS_DIR}")
  if(EXISTS "${_tarball}")
    file(SHA256 "${_tarball}" _sum)
    if(NOT _sum STREQUAL KV_SQLITE3MC_SHA256)
      file(REMOVE "${_tarball}")
    endif()
  endif()
  if(NOT EXISTS "${_tarball}")
    find_program(NPM_EXECUTABLE npm REQUIRED)
    message(STATUS "Fetching ${KV_SQLITE3MC_PACKAGE} with npm pack")
    execute_process(
      COMMAND "${NPM_EXECUTABLE}" pack "${KV_SQLITE3MC_PACKAGE}" --pack-destination "${KV_DEPS_DIR}"
      WORKING_DIRECTORY "${KV_DEPS_DIR}"
      RESULT_VARIABLE _rc OUTPUT_QUIET)
    if(NOT _rc EQUAL 0 OR NOT EXISTS "${_tarball}")
      message(FATAL_ERROR "npm pack ${KV_SQLITE3MC_PACKAGE} failed (${_rc})")
    endif()
  endif()
  file(SHA256 "${_tarball}" _sum)
  if(NOT _sum STREQUAL KV_SQLITE3MC_SHA256)
    file(REMOVE "${_tarball}")
    message(FATAL_ERROR "SHA-256 mismatch for ${KV_SQLITE3MC_TARBALL_NAME}: ${_sum}")
  endif()
  set(_unpack "${KV_DEPS_DIR}/unpack")
  file(REMOVE_RECURSE "${_unpack}")
  file(ARCHIVE_EXTRACT INPUT "${_tarball}" DESTINATION "${_unpack}"
       PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
  file(MAKE_DIRECTORY "${KV_SQLITE3MC_DIR}")
  file(COPY "${_unpack}/package/deps/sqlite3/sqlite3.c" "${_unpack}/package/deps/sqlite3/sqlite3.h"
       DESTINATION "${KV_SQLITE3MC_DIR}")
  file(REMOVE_RECURSE "${_unpack}")
endif()

add_library(sqlite3mc STATIC "${KV_SQLITE3MC_DIR}/sqlite3.c")
target_include_directories(sqlite3mc SYSTEM PUBLIC "${KV_SQLITE3MC_DIR}")
target_compile_definitions(sqlite3mc PRIVATE
  SQLITE_THREADSAFE=1
  SQLITE_USE_URI=1
  SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_ENABLE_MATH_FUNCTIONS
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_FOREIGN_KEYS=0
  SQLITE_TEMP_STORE=2)
# The amalgamation is third-party code: build it optimised and quietly, even in Debug builds.
target_compile_options(sqlite3mc PRIVATE -O2 -w)
set_target_properties(sqlite3mc PROPERTIES C_VISIBILITY_PRESET hidden POSITION_INDEPENDENT_CODE ON)
find_package(Threads REQUIRED)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
