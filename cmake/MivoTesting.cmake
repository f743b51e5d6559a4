# Every test program starts in an environment of its own (tests/support/test_environment.cpp):
# an empty home, no printer chosen by the user, no print server but the one it starts.
if(MIVO_TESTS AND NOT TARGET mivo_test_environment)
    add_library(mivo_test_environment OBJECT
                ${CMAKE_CURRENT_LIST_DIR}/../tests/support/test_environment.cpp)
    target_link_libraries(mivo_test_environment PRIVATE mivo_options)
endif()

# mivo_isolate_test(<test>...)
# What CTest hands each test: the user's printer choices removed and the print server and its
# client settings pointed where there are none, before the test program runs.
function(mivo_isolate_test)
    foreach(test IN LISTS ARGN)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                     "PRINTER=unset:" "LPDEST=unset:"
                     "CUPS_SERVER=set:${CMAKE_BINARY_DIR}/no-print-server.sock"
                     "CUPS_SERVERROOT=set:${CMAKE_BINARY_DIR}/no-cups-settings")
    endforeach()
endfunction()

# mivo_add_test(NAME <name> SOURCES ... LIBS ... [LABELS ...])
# One executable, one CTest entry: GoogleTest and Qt Test binaries alike run headless.
# Label the tests that start a print server (print-server), an X session (x-session) or run a
# program as another user (other-user): CI runs them again in a hostile environment.
function(mivo_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE mivo_options mivo_test_environment ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MIVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        TIMEOUT 600)
    if(T_LABELS)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    endif()
    mivo_isolate_test(${T_NAME})
endfunction()
