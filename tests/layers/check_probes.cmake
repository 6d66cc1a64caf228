# Builds every layer probe in one go and checks each verdict: an ALLOWED probe compiles; a
# REFUSED one fails only because its header is not found (any other compile failure would prove
# nothing). Usage: cmake -DBUILD_DIR=... -DPROBES=target|header|verdict|object,... -P this
string(REPLACE "," ";" probes "${PROBES}")
set(targets "")
foreach(probe IN LISTS probes)
    string(REPLACE "|" ";" fields "${probe}")
    list(GET fields 0 target)
    list(GET fields 3 object)
    list(APPEND targets ${target})
    file(REMOVE "${object}") # a verdict is reached by compiling now, never by an old object
endforeach()

# -k 0: the refused probes fail by design; the build goes on with the others.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${targets} -- -k 0
    OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(failures "")
foreach(probe IN LISTS probes)
    string(REPLACE "|" ";" fields "${probe}")
    list(GET fields 0 target)
    list(GET fields 1 header)
    list(GET fields 2 verdict)
    list(GET fields 3 object)
    if(verdict STREQUAL "ALLOWED")
        if(NOT EXISTS "${object}")
            string(APPEND failures "${target}: ${header} should compile\n")
        endif()
    else()
        string(FIND "${output}" "${header}: No such file or directory" found)
        if(EXISTS "${object}" OR found EQUAL -1)
            string(APPEND failures "${target}: ${header} should not be found\n")
        endif()
    endif()
endforeach()

list(LENGTH probes count)
if(failures)
    message(FATAL_ERROR "Layer probes that broke:\n${failures}\nBuild output:\n${output}")
endif()
message(STATUS "${count} layer probes reached their verdicts")
