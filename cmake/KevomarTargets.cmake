# kv_logic_library(NAME FOLDER DEPENDS ... PRIVATE_DEPENDS ...)
# A QtCore-only library made of src/FOLDER/*.cpp, windows (*_window.*), the chart views and the
# widget side of the shared services excepted: those belong to kv_ui.
function(kv_logic_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp"
       "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
  list(FILTER sources EXCLUDE REGEX "_window\\.(h|cpp)$|/src/charts/[^/]*_view\\.(h|cpp)$|/src/ui/(qt_|data_grid|row_set_model|wait_cursor|[^/]*_widget)")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# kv_test(AREA [DEPENDS ...]): one test executable per area made of tests/AREA/*.cpp.
function(kv_test area)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${area}/*.cpp"
       "${PROJECT_SOURCE_DIR}/tests/${area}/*.h")
  if(NOT sources)
    return()
  endif()
  set(exe "kv_test_${area}")
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE kv_testsupport ${ARG_DEPENDS})
  add_test(NAME ${area} COMMAND ${exe})
  set_tests_properties(${area} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KV_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 900)
endfunction()
