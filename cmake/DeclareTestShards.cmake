# Read by ctest as it starts, when the test programs are built: declares the tests of one program
# as shards of about TESTS_PER_SHARD tests, each shard one process, through googletest's own
# sharding (a test goes to shard i of n when its place in the program's list is i modulo n, so a
# suite of long tests is spread over every shard).
# Set by the including file: PROGRAM, NAME, TESTS_PER_SHARD, ENVIRONMENT, ENVIRONMENT_MODIFICATION.
# A program not built is a test that cannot run, so the suite fails rather than passing without it.
if(NOT EXISTS "${PROGRAM}")
  add_test("${NAME}_NOT_BUILT" "${NAME}_NOT_BUILT")
  return()
endif()
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests OUTPUT_VARIABLE listing ERROR_VARIABLE said
                RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests (exit ${listed}):\n${listing}${said}")
endif()
# A test's line is indented below its suite's.
string(REGEX MATCHALL "\n  [^\n]+" tests "\n${listing}")
list(LENGTH tests count)
if(count EQUAL 0)
  return()
endif()
math(EXPR shards "(${count} + ${TESTS_PER_SHARD} - 1) / ${TESTS_PER_SHARD}")
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  set(shard "${NAME}.shard${index}")
  add_test("${shard}" "${PROGRAM}")
  set_tests_properties("${shard}" PROPERTIES
    ENVIRONMENT "${ENVIRONMENT};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
    ENVIRONMENT_MODIFICATION "${ENVIRONMENT_MODIFICATION}")
endforeach()
