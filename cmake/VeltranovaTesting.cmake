# vn_add_qtest(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
#
# Builds one QtTest executable and registers it with CTest. Every test runs
# through tests/isolated.sh, which gives it its own empty HOME, XDG folders
# and TMPDIR, so settings, data and lock sockets never collide. They lie in a
# short folder under /tmp, not in the build tree, so that socket names fit
# whatever the depth of the checkout.
set(VN_ISOLATED_RUNNER ${CMAKE_SOURCE_DIR}/tests/isolated.sh)

# How much longer tests wait for a condition (and ctest for a test): the
# sanitized build runs the program several times slower. The end-to-end tests
# get VN_WAIT_SCALE through simboard_client.
if(VN_SANITIZE)
    set(VN_WAIT_SCALE 4)
else()
    set(VN_WAIT_SCALE 1)
endif()

function(vn_add_qtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    # The sanitizers make the programs several times slower.
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${VN_WAIT_SCALE}")
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt5::Test)
    # The code under test is optimised in its libraries; the test drivers
    # themselves compile much faster unoptimised.
    target_compile_options(${name} PRIVATE -O0)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    target_compile_definitions(${name} PRIVATE VN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name}
             COMMAND ${VN_ISOLATED_RUNNER} ${name} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
    vn_set_sanitizer_environment(${name})
endfunction()

# vn_set_sanitizer_environment(<test>)
#
# The sanitizers' options for a test of the sanitized build: leaks reported
# but for those tests/lsan.supp lists, and the first undefined behaviour
# ends the test.
function(vn_set_sanitizer_environment test)
    if(VN_SANITIZE)
        set_tests_properties(${test} PROPERTIES ENVIRONMENT
            "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()
endfunction()

# VN_KEEP_GL_DRIVER_LOADED: put before a test program that draws through
# OpenGL on a virtual X display. The leak checker names a library only while
# it is loaded, and Mesa's driver is unloaded before the check; preloaded, it
# stays, so its own leaks can be told apart from ours (tests/lsan.supp).
set(VN_KEEP_GL_DRIVER_LOADED)
if(VN_SANITIZE)
    find_file(VN_GL_DRIVER swrast_dri.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri NO_DEFAULT_PATH)
    if(VN_GL_DRIVER)
        set(VN_KEEP_GL_DRIVER_LOADED env LD_PRELOAD=${VN_GL_DRIVER})
    endif()
endif()

# vn_add_fuzzer(<name> SOURCES ... LIBS ... CORPUS <dir>)
#
# Only built with -DVN_FUZZ=ON (clang). tests/run-fuzzers.sh runs every
# fuzzer for a bounded time over its corpus.
function(vn_add_fuzzer name)
    if(NOT VN_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
    file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.list "${name} ${ARG_CORPUS}\n")
endfunction()

# vn_instrument_libraries_for_fuzzing(<dir or target> ...)
#
# With VN_FUZZ, the static libraries of the given folders (or the named
# targets) get libFuzzer's coverage instrumentation too: instrumenting only
# the harness would leave the fuzzer blind to the branches of the parsers it
# drives. The instrumented libraries still link into the ordinary programs and
# tests of the same build: the sanitizer runtime provides the coverage hooks.
function(vn_instrument_libraries_for_fuzzing)
    if(NOT VN_FUZZ)
        return()
    endif()
    foreach(item IN LISTS ARGN)
        if(TARGET ${item})
            set(targets ${item})
        else()
            get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/${item} PROPERTY BUILDSYSTEM_TARGETS)
        endif()
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "STATIC_LIBRARY")
                target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
            endif()
        endforeach()
    endforeach()
endfunction()
