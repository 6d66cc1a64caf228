# The layers of the program, enforced by the compiler.
#
# No target sees the source root. Each library gets an include tree of its own in the build
# folder, build/include/<target>/<folder>/, holding links to the headers of its own folder only,
# and exposes it as its PUBLIC include folder. A library therefore finds the headers of itself
# and of the libraries it links, nothing else: an include against the direction of the links
# (or of a window header from a service) is "No such file or directory".

# corvane_header_tree(<target> <PUBLIC|PRIVATE> <folder>...): links every header directly in
# each folder (not in its subfolders) into the target's include tree.
function(corvane_header_tree target scope)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(REMOVE_RECURSE ${root})
    foreach(folder IN LISTS ARGN)
        file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
        file(MAKE_DIRECTORY ${root}/${folder})
        foreach(header IN LISTS headers)
            get_filename_component(name ${header} NAME)
            file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
        endforeach()
    endforeach()
    target_include_directories(${target} ${scope} ${root})
endfunction()

# corvane_service_library(<name> FOLDER <folder> [LINKS <lib>...]): a static library of the
# services of one folder (its *.cpp, not its ui/), linked PUBLIC on the layers below it.
function(corvane_service_library name)
    cmake_parse_arguments(L "" "FOLDER" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${L_FOLDER}/*.cpp)
    add_library(${name} STATIC ${sources})
    target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC ${L_LINKS})
    corvane_header_tree(${name} PUBLIC ${L_FOLDER})
endfunction()

# corvane_window_library(<name> FOLDER <folder> [LINKS <lib>...] [EXCLUDE <file>...]): a static
# library of the windows of one ui/ folder, linked PUBLIC on its services and the window
# libraries below it.
function(corvane_window_library name)
    cmake_parse_arguments(L "" "FOLDER" "LINKS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${L_FOLDER}/*.cpp)
    foreach(excluded IN LISTS L_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${L_FOLDER}/${excluded})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${name} PUBLIC ${L_LINKS} Qt6::Gui Qt6::Widgets)
    corvane_header_tree(${name} PUBLIC ${L_FOLDER})
endfunction()
