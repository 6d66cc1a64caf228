# Checks that a built libquillet exports the symbols of its published headers and nothing else
# of Quillet's own. Run as: cmake -DLIBRARY=<path of libquillet.so> -P CheckQuilletExports.cmake
if(NOT LIBRARY)
    message(FATAL_ERROR "LIBRARY not given")
endif()
execute_process(COMMAND nm -D --defined-only -C ${LIBRARY}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()

# What the published headers declare: the classes Text, FastCat, Pairs, Formatting and Error,
# the functions of General and Numbers, and Version().
set(abi "(\\[abi:[a-z0-9]+\\])?")
set(published "quillet::(Text|FastCat|Pairs|Formatting|Error)::|quillet::(General|Numbers)::[A-Za-z0-9]+${abi}\\(|quillet::Version${abi}\\(|(typeinfo|typeinfo name|vtable) for quillet::(Text|FastCat|Pairs|Formatting|Error)$")
string(REPLACE "\n" ";" lines "${symbols}")
set(count 0)
foreach(line IN LISTS lines)
    # Quillet's own symbols (instances of standard templates over its types are not its own).
    string(REGEX REPLACE "^[0-9a-f]* [A-Za-z] " "" name "${line}")
    if(name MATCHES "^((typeinfo|typeinfo name|vtable|VTT|guard variable) for )?quillet::")
        if(NOT name MATCHES "^(${published})")
            message(SEND_ERROR "exported but not published: ${name}")
        endif()
        math(EXPR count "${count} + 1")
    endif()
endforeach()
# The published API must still be there (a wrong visibility setting would hide everything).
foreach(needed "quillet::General::CRC32(" "quillet::Text::FileLoad(" "quillet::Numbers::ToDouble("
        "typeinfo for quillet::Error")
    string(FIND "${symbols}" "${needed}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "published but not exported: ${needed}")
    endif()
endforeach()
message(STATUS "${count} exported Quillet symbols, all published")
