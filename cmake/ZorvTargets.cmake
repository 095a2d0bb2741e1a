# Every subsystem folder is one static library made of the sources it holds.
# A folder without sources yet is an interface target, so its dependants link.
function(zorv_library name)
  cmake_parse_arguments(Z "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.inc)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(cpp ${srcs})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${Z_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${Z_DEPS})
  endif()
endfunction()

# One GoogleTest program per test folder; WIDGETS makes its main build a QApplication.
function(zorv_test_folder name)
  cmake_parse_arguments(Z "WIDGETS" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(cpp ${srcs})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/testmain.cpp)
  target_link_libraries(${name} PRIVATE zorv_testsupport ${Z_DEPS} GTest::gtest GTest::gmock Qt6::Test)
  if(Z_WIDGETS)
    target_compile_definitions(${name} PRIVATE ZORV_TEST_WIDGETS=1)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  endif()
  if(ZORV_SANITIZE)
    # Under the sanitizers a program runs all its tests in one process: the
    # start of a process and the leak check at its end cost more than most
    # tests do.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ZORV_SANITIZER_ENVIRONMENT}"
      TIMEOUT 1200)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
