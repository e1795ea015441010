# Tests labelled "threads" also run under the thread sanitizer; this target
# builds just them (run-tests.sh builds it in the tsan tree).
if(NOT TARGET kavro_thread_tests)
  add_custom_target(kavro_thread_tests)
endif()

# kavro_register_test(<name> LABELS ... [TIMEOUT <s>] [COMMAND <program> <arguments>...]):
# the program is the test's own executable unless COMMAND names another (for
# example one case of another test binary, run again in another setting).
function(kavro_register_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS;COMMAND" ${ARGN})
  if(NOT T_COMMAND)
    set(T_COMMAND ${name})
  endif()
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KAVRO_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};KAVRO_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}")
  if("threads" IN_LIST T_LABELS)
    add_dependencies(kavro_thread_tests ${name})
  endif()
endfunction()

# kavro_under_umockdev(<test> [KERNEL_PATH]): runs the test under umockdev's
# preload, which then reaches the keyboards of kbsim's testbed (kbsim
# --umockdev). The sanitizer runtime must otherwise come first among the
# loaded libraries; with the preload in front of it, that check is turned
# off (the preload hands every call on). KERNEL_PATH asks a test written
# for kbsim's socket to use the testbed instead (tests/sim/kernel_env.h).
function(kavro_under_umockdev test)
  cmake_parse_arguments(T "KERNEL_PATH" "" "" ${ARGN})
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "LD_PRELOAD=libumockdev-preload.so.0")
  if(T_KERNEL_PATH)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "KAVRO_TEST_KERNEL_PATH=1")
  endif()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
    "ASAN_OPTIONS=string_append::verify_asan_link_order=0")
endfunction()

# kavro_add_gtest(<name> LABELS <unit|integration|gui>... SOURCES <files>... LIBS <targets>...)
# One GoogleTest executable registered as one CTest test. Every test runs with
# the offscreen Qt platform and a private HOME/XDG tree (see tests/support), so
# nothing touches the real user's folders.
function(kavro_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kavro_gtest_main kavro_testsupport GTest::gtest GTest::gmock)
  kavro_register_test(${name} LABELS ${T_LABELS} TIMEOUT "${T_TIMEOUT}")
endfunction()

# kavro_add_qtest(<name> LABELS ... SOURCES ... LIBS ...): a Qt Test executable.
function(kavro_add_qtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} kavro_testsupport Qt5::Test)
  kavro_register_test(${name} LABELS ${T_LABELS} TIMEOUT "${T_TIMEOUT}")
endfunction()
