# Embeds a directory of page files in a C++ source that defines embeddedPage().
# Run as a script: cmake -DPAGE_DIR=<dir or empty> -DDEFAULT_DIR=<dir> -DFALLBACK_DIR=<dir>
#                        -DSYMBOL_PREFIX=<name> -DOUTPUT=<file.cpp> -P EmbedPage.cmake
# With PAGE_DIR empty, DEFAULT_DIR is used when it holds an index.html, else FALLBACK_DIR; the choice is
# made at every build, so a page built after the first configure is picked up.
# The bytes are included by the assembler (.incbin), which keeps large files cheap to build; the
# generated text carries each file's hash so a changed file recompiles the source.

if(PAGE_DIR STREQUAL "")
    if(EXISTS "${DEFAULT_DIR}/index.html")
        set(PAGE_DIR "${DEFAULT_DIR}")
    else()
        set(PAGE_DIR "${FALLBACK_DIR}")
    endif()
endif()
if(NOT EXISTS "${PAGE_DIR}/index.html")
    message(FATAL_ERROR "the page directory ${PAGE_DIR} holds no index.html")
endif()
get_filename_component(PAGE_DIR "${PAGE_DIR}" REALPATH)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${PAGE_DIR}" "${PAGE_DIR}/*")
list(SORT files)

set(assembly "")
set(declarations "")
set(table "")
set(index 0)
foreach(relative IN LISTS files)
    if(relative MATCHES "(^|/)\\.")  # hidden files stay out
        continue()
    endif()
    if(relative MATCHES "[\"\\\\\n]")
        message(FATAL_ERROR "the page file name '${relative}' cannot be embedded")
    endif()
    set(absolute "${PAGE_DIR}/${relative}")
    file(SHA256 "${absolute}" hash)
    set(symbol "${SYMBOL_PREFIX}_${index}")
    string(APPEND assembly
        "// ${relative} ${hash}\n"
        "__asm__(\".section .rodata\\n.balign 16\\n${symbol}:\\n.incbin \\\"${absolute}\\\"\\n"
        "${symbol}_end:\\n.byte 0\\n.previous\\n\");\n")
    string(APPEND declarations
        "extern \"C\" const unsigned char ${symbol}[];\nextern \"C\" const unsigned char ${symbol}_end[];\n")
    string(APPEND table
        "    {\"/${relative}\", ${symbol}, static_cast<std::size_t>(${symbol}_end - ${symbol})},\n")
    math(EXPR index "${index} + 1")
endforeach()

set(source "// Generated from ${PAGE_DIR}; do not edit.\n#include <array>\n\n#include \"shell/src/lib/assets.hpp\"\n\n")
string(APPEND source "${assembly}\n${declarations}\nnamespace zenmora::shell {\n\n")
string(APPEND source "namespace {\nconst std::array<EmbeddedAsset, ${index}> assets{{\n${table}}};\n}  // namespace\n\n")
string(APPEND source "std::span<const EmbeddedAsset> embeddedPage() { return assets; }\n\n}  // namespace zenmora::shell\n")

file(WRITE "${OUTPUT}.new" "${source}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
