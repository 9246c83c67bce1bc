# The browser build's page: the module, its packed assets and the page files in build-web/.
set(QV_WEB_DIR "${CMAKE_SOURCE_DIR}/web")
set_target_properties(quorvelle PROPERTIES SUFFIX ".js")
target_sources(quorvelle PRIVATE ${QV_WEB_DIR}/WebHooks.cpp)
target_link_libraries(quorvelle PRIVATE qv_warnings)
target_link_options(quorvelle PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
  # SDL's audio calls these from its inline JavaScript (a file: their names start with $).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-js-funcs.json"
  -sEXPORTED_RUNTIME_METHODS=[FS,ccall,UTF8ToString]
  "SHELL:--pre-js ${QV_WEB_DIR}/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
file(WRITE ${CMAKE_BINARY_DIR}/web-js-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set_property(TARGET quorvelle APPEND PROPERTY LINK_DEPENDS "${QV_WEB_DIR}/pre.js")

# The page, manifest, service worker and icon sit beside the module.
file(GLOB QV_WEB_FILES CONFIGURE_DEPENDS "${QV_WEB_DIR}/*.html" "${QV_WEB_DIR}/*.webmanifest" "${QV_WEB_DIR}/*.png")
foreach(f ${QV_WEB_FILES})
  get_filename_component(n ${f} NAME)
  configure_file(${f} ${CMAKE_BINARY_DIR}/bin/${n} COPYONLY)
endforeach()
# The service worker's cache is named after the configure time, so a new build replaces it.
string(TIMESTAMP QV_WEB_STAMP "%Y%m%d%H%M%S" UTC)
configure_file(${QV_WEB_DIR}/sw.js ${CMAKE_BINARY_DIR}/bin/sw.js @ONLY)

# The same game as a node program for scripted runs (--headless --script): the stored level
# solutions replayed in WebAssembly. Files are the machine's own (NODERAWFS).
add_executable(quorvelle_node ${CMAKE_SOURCE_DIR}/game/main.cpp)
target_link_libraries(quorvelle_node PRIVATE qv_game)
set_target_properties(quorvelle_node PROPERTIES SUFFIX ".js")
target_link_options(quorvelle_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=1
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-js-funcs.json")
