# The content fixtures' types come in as sources (the test kit library brings the whole game along).
add_fuzz_target(content_readers engine_scene engine_ui GTest::gtest)
foreach(target fuzz_content_readers fuzz_content_readers_libfuzzer)
  if(TARGET ${target})
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/ContentFixtures.cpp
                                     ${PROJECT_SOURCE_DIR}/tests/support/ObjectBuilders.cpp)
    target_compile_definitions(${target} PRIVATE FIXTURE_CONTENT="${PROJECT_SOURCE_DIR}/tests/fixtures/content")
  endif()
endforeach()
