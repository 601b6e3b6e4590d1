# Builds the page (ui/) with node and embeds its seven files in the program.
find_program(NODE_EXECUTABLE node REQUIRED)

set(FQ_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set(FQ_PAGE_NAMES app.js doc.css editor.js index.html style.css vendor/LICENSE-highlight.js.txt vendor/highlight.js)
set(FQ_PAGE_OUTPUTS)
foreach(name ${FQ_PAGE_NAMES})
  list(APPEND FQ_PAGE_OUTPUTS ${FQ_PAGE_DIR}/${name})
endforeach()

file(GLOB_RECURSE FQ_UI_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/ui/src/*.js ${CMAKE_SOURCE_DIR}/ui/*.html ${CMAKE_SOURCE_DIR}/ui/*.css
  ${CMAKE_SOURCE_DIR}/ui/build.mjs ${CMAKE_SOURCE_DIR}/ui/package.json)
add_custom_command(
  OUTPUT ${FQ_PAGE_OUTPUTS}
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/ui/build.mjs ${FQ_PAGE_DIR} ${FQ_UPDATE_HOST}
  DEPENDS ${FQ_UI_SOURCES}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui
  COMMENT "Building the page")
add_custom_target(fq_page DEPENDS ${FQ_PAGE_OUTPUTS})

# The table is sorted by path (byte order) and the bytes come in by .incbin,
# which keeps the compile fast however large the files are.
set(asm "")
set(decls "")
set(rows "")
set(i 0)
foreach(name ${FQ_PAGE_NAMES})
  string(APPEND asm ".global fq_page_${i}\\n.hidden fq_page_${i}\\n.global fq_page_${i}_end\\n.hidden fq_page_${i}_end\\n")
  string(APPEND asm "fq_page_${i}:\\n.incbin \\\"${FQ_PAGE_DIR}/${name}\\\"\\nfq_page_${i}_end:\\n")
  string(APPEND decls "extern \"C\" const char fq_page_${i}[];\nextern \"C\" const char fq_page_${i}_end[];\n")
  string(APPEND rows "    {\"${name}\", fq_page_${i}, fq_page_${i}_end},\n")
  math(EXPR i "${i} + 1")
endforeach()
set(FQ_PAGE_FILES_CPP ${CMAKE_BINARY_DIR}/generated/page_files_table.cpp)
file(WRITE ${FQ_PAGE_FILES_CPP}.in
"// Generated: the page files embedded in the program.
#include \"shell/page_files.hpp\"

asm(\".section .rodata\\n.balign 16\\n${asm}.previous\\n\");
${decls}
namespace fq {
namespace {
const PageFileData kFiles[] = {
${rows}};
}  // namespace
std::span<const PageFileData> pageFiles() { return kFiles; }
}  // namespace fq
")
configure_file(${FQ_PAGE_FILES_CPP}.in ${FQ_PAGE_FILES_CPP} COPYONLY)
set_source_files_properties(${FQ_PAGE_FILES_CPP} PROPERTIES OBJECT_DEPENDS "${FQ_PAGE_OUTPUTS}")
add_library(fq_page_files STATIC ${FQ_PAGE_FILES_CPP})
target_link_libraries(fq_page_files PUBLIC fq_shell)
add_dependencies(fq_page_files fq_page)

# The window icon travels inside the program as well: the 256 px one drawn
# for the icon theme (cmake/Packaging.cmake).
set(FQ_WINDOW_ICON ${CMAKE_BINARY_DIR}/icons/hicolor/256x256/apps/${FQ_APP_ID}.png)
set(FQ_ICON_CPP ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
file(WRITE ${FQ_ICON_CPP}.in
"// Generated: the window icon (PNG) embedded in the program.
#include <string_view>

asm(\".section .rodata\\n.balign 16\\n.global fq_icon\\n.hidden fq_icon\\n.global fq_icon_end\\n.hidden fq_icon_end\\nfq_icon:\\n.incbin \\\"${FQ_WINDOW_ICON}\\\"\\nfq_icon_end:\\n.previous\\n\");
extern \"C\" const char fq_icon[];
extern \"C\" const char fq_icon_end[];
namespace fq {
std::string_view windowIconPng() { return {fq_icon, static_cast<size_t>(fq_icon_end - fq_icon)}; }
}  // namespace fq
")
configure_file(${FQ_ICON_CPP}.in ${FQ_ICON_CPP} COPYONLY)
set_source_files_properties(${FQ_ICON_CPP} PROPERTIES OBJECT_DEPENDS ${FQ_WINDOW_ICON})
add_dependencies(fq_page_files fq_install_files)
target_sources(fq_page_files PRIVATE ${FQ_ICON_CPP})

# The bridge's two injected scripts, embedded for the window's carrier.
set(FQ_BRIDGE_SCRIPTS_CPP ${CMAKE_BINARY_DIR}/generated/bridge_script_sources.cpp)
set(FQ_BRIDGE_DIR ${CMAKE_SOURCE_DIR}/ui/bridge)
file(WRITE ${FQ_BRIDGE_SCRIPTS_CPP}.in
"// Generated: the bridge scripts (ui/bridge) embedded in the program.
#include \"platform/bridge_scripts.hpp\"

asm(\".section .rodata\\n.balign 16\\n\"
    \".global fq_bridge_page\\n.hidden fq_bridge_page\\n.global fq_bridge_page_end\\n.hidden fq_bridge_page_end\\n\"
    \"fq_bridge_page:\\n.incbin \\\"${FQ_BRIDGE_DIR}/page_world.js\\\"\\nfq_bridge_page_end:\\n\"
    \".global fq_bridge_relay\\n.hidden fq_bridge_relay\\n.global fq_bridge_relay_end\\n.hidden fq_bridge_relay_end\\n\"
    \"fq_bridge_relay:\\n.incbin \\\"${FQ_BRIDGE_DIR}/relay_world.js\\\"\\nfq_bridge_relay_end:\\n.previous\\n\");
extern \"C\" const char fq_bridge_page[];
extern \"C\" const char fq_bridge_page_end[];
extern \"C\" const char fq_bridge_relay[];
extern \"C\" const char fq_bridge_relay_end[];
namespace fq {
std::string_view pageWorldSource() { return {fq_bridge_page, static_cast<size_t>(fq_bridge_page_end - fq_bridge_page)}; }
std::string_view relayWorldSource() { return {fq_bridge_relay, static_cast<size_t>(fq_bridge_relay_end - fq_bridge_relay)}; }
}  // namespace fq
")
configure_file(${FQ_BRIDGE_SCRIPTS_CPP}.in ${FQ_BRIDGE_SCRIPTS_CPP} COPYONLY)
set_source_files_properties(${FQ_BRIDGE_SCRIPTS_CPP} PROPERTIES OBJECT_DEPENDS
  "${FQ_BRIDGE_DIR}/page_world.js;${FQ_BRIDGE_DIR}/relay_world.js")
