# add_module([DEPS libs...] [TEST_DEPS libs...]) in a module folder's CMakeLists.txt:
#   - a static library from the folder's *.cpp, named after its path (engine/base -> engine_base);
#   - a GoogleTest binary test_<name> from tests/<path>/*.cpp, when that folder has sources.
# Dependencies point downward only (game -> platform -> engine).
function(add_module)
  cmake_parse_arguments(M "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${rel})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs} ${hdrs})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS})

  file(GLOB tsrcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${rel}/*.cpp)
  if(tsrcs)
    add_executable(test_${name} ${tsrcs})
    target_link_libraries(test_${name} PRIVATE ${name} tests_support ${M_TEST_DEPS}
                          GTest::gmock GTest::gtest)
    target_compile_definitions(test_${name} PRIVATE
                               FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
                               CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
    gtest_discover_tests(test_${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
