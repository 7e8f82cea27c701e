# Dependencies of the Windows build. Boost (Asio, Beast), nlohmann/json and fmt are header-only and the
# same for every target, so the build machine's Debian headers serve; they are exposed through a folder
# that holds only them, so the build machine's C library headers never reach a Windows compile.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(folder boost nlohmann fmt)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: install the Debian packages of scripts/apt-packages.txt")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${host_headers}/${folder} SYMBOLIC)
endforeach()

add_library(corvane_host_headers INTERFACE)
target_include_directories(corvane_host_headers SYSTEM INTERFACE ${host_headers})

add_library(corvane_boost INTERFACE)
target_link_libraries(corvane_boost INTERFACE corvane_host_headers ws2_32 mswsock)
add_library(Boost::headers ALIAS corvane_boost)
add_library(nlohmann_json::nlohmann_json ALIAS corvane_host_headers)
add_library(corvane_fmt INTERFACE)
target_link_libraries(corvane_fmt INTERFACE corvane_host_headers)
target_compile_definitions(corvane_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS corvane_fmt)

# Debian's zlib for mingw-w64: the updater's ZIP packages.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# Debian's libgcrypt for mingw-w64 (with libgpg-error): Ed25519 and BLAKE2b for the update signatures.
find_library(CORVANE_GCRYPT NAMES libgcrypt.a REQUIRED)
find_library(CORVANE_GPG_ERROR NAMES libgpg-error.a REQUIRED)
set(CORVANE_GCRYPT_LIBRARIES ${CORVANE_GCRYPT} ${CORVANE_GPG_ERROR} ws2_32)

# Windows 10 is the oldest target; wide-character Win32 calls throughout.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

if(CORVANE_BUILD_TESTS)
  # Debian ships GoogleTest as source, so it is built here for the target.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
