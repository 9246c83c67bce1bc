# The browser build (emcmake cmake): the C libraries come from the WebAssembly sysroot that
# scripts/install-web-deps.sh builds from Debian's source packages; nlohmann-json is header-only.
set(QV_WASM_SYSROOT "" CACHE PATH "Sysroot of the WebAssembly libraries (default: the one install-web-deps.sh made)")
if(NOT QV_WASM_SYSROOT)
  set(_qv_cache "$ENV{HOME}/.cache/quorvelle-wasm")
  if(DEFINED ENV{QV_WASM_CACHE})
    set(_qv_cache "$ENV{QV_WASM_CACHE}")
  endif()
  if(NOT EXISTS "${_qv_cache}/sysroot")
    message(FATAL_ERROR "No WebAssembly libraries: run scripts/install-web-deps.sh first")
  endif()
  file(STRINGS "${_qv_cache}/sysroot" QV_WASM_SYSROOT LIMIT_COUNT 1)
endif()
message(STATUS "WebAssembly libraries: ${QV_WASM_SYSROOT}")
list(APPEND CMAKE_FIND_ROOT_PATH "${QV_WASM_SYSROOT}")
list(APPEND CMAKE_PREFIX_PATH "${QV_WASM_SYSROOT}")

# WebGL is linked by emscripten itself; an empty glesv2.pc lets the common pkg-config lookup pass.
set(_qv_pc "${CMAKE_BINARY_DIR}/web-pkgconfig")
file(WRITE "${_qv_pc}/glesv2.pc" "Name: glesv2\nDescription: WebGL through emscripten\nVersion: 2.0\nLibs:\nCflags:\n")
set(ENV{PKG_CONFIG_LIBDIR} "${QV_WASM_SYSROOT}/lib/pkgconfig:${QV_WASM_SYSROOT}/share/pkgconfig:${_qv_pc}")
set(ENV{PKG_CONFIG_PATH} "")
# Static libraries: their private dependencies (libpng, libvorbis, freetype...) must be linked too.
set(PKG_CONFIG_ARGN --static)
