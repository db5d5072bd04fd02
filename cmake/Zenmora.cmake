# Helpers shared by the modules: one library per module, tests and benchmarks beside it.

function(zm_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
        -Wno-sign-conversion
        # GCC 12 warns falsely inside std::string concatenation (GCC bug 105329).
        $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()

# zm_library(NAME SOURCES ... [DEPS ...])
function(zm_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    zm_warnings(${name})
endfunction()

# zm_test(NAME SOURCES ... [DEPS ...]) — a GoogleTest binary registered with ctest.
function(zm_test name)
    if(NOT ZM_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    zm_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "ZM_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# zm_benchmark(NAME SOURCES ... [DEPS ...]) — a Google Benchmark binary, never run by ctest.
function(zm_benchmark name)
    if(NOT ZM_BENCHMARKS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# zm_fuzz_target(NAME SOURCES ... [DEPS ...]) — a libFuzzer target, built only in the fuzz preset
# (clang with -fsanitize=fuzzer-no-link on every library).
function(zm_fuzz_target name)
    if(NOT ZM_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
