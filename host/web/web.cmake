# The browser build's hosts (emscripten): the page host and what all hosts share (the
# script's reader and writer among them, for recording), without the terminal, the window
# and the libpng writer. Each program becomes a
# page in WEB_DIR, NAME.html beside NAME.js and NAME.wasm, with the pages' service worker.
set(WEB_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "the folder the pages are built into")

file(GLOB host_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/output/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/script/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/web/*.cpp)
list(REMOVE_ITEM host_sources ${CMAKE_CURRENT_SOURCE_DIR}/launcher.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/output/png.cpp)
add_library(host STATIC ${host_sources})
target_link_libraries(host PUBLIC pc)

configure_file(${CMAKE_CURRENT_LIST_DIR}/offline.js ${WEB_DIR}/offline.js COPYONLY)

# host_program(target prefers_window): as in the native build; the program's page opens it.
# The program runs in the page's thread: Asyncify suspends it where page.js gives the
# browser its turn.
function(host_program target prefers_window)
    set(page_script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/page.js)
    add_library(${target}_launcher OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../launcher.cpp)
    target_compile_definitions(${target}_launcher PRIVATE HOST_PREFERS_WINDOW=${prefers_window})
    target_link_libraries(${target} PRIVATE ${target}_launcher host)
    target_link_options(${target} PRIVATE -sENVIRONMENT=web -sASYNCIFY
                        "-sASYNCIFY_IMPORTS=[page_wait,page_present,page_save_png]"
                        -sASYNCIFY_STACK_SIZE=65536 "SHELL:--js-library ${page_script}")
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WEB_DIR}
                                               LINK_DEPENDS ${page_script})
endfunction()

# host_page(target line [FRONT]): the program's page, with line (HTML) under its canvas.
# FRONT: the folder's own address opens this page.
function(host_page target line)
    set(PAGE_PROGRAM ${target})
    set(PAGE_LINE ${line})
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/page.html.in ${WEB_DIR}/${target}.html @ONLY)
    if("FRONT" IN_LIST ARGN)
        file(CONFIGURE OUTPUT ${WEB_DIR}/index.html @ONLY CONTENT
             "<!doctype html>\n<meta charset=\"utf-8\">\n<title>@PAGE_PROGRAM@</title>\n\
<meta http-equiv=\"refresh\" content=\"0; url=@PAGE_PROGRAM@.html\">\n\
<a href=\"@PAGE_PROGRAM@.html\">@PAGE_PROGRAM@</a>\n")
    endif()
endfunction()
