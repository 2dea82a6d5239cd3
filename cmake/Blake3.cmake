# BLAKE3's reference C implementation, built from the sources Debian ships in
# librust-blake3-dev (the C folder of the crate), with its x86-64 assembly
# kernels and the run-time choice among them. Defines the static library
# dorvane_blake3, whose users include <blake3.h>.
#
# DORVANE_BLAKE3_DIR names the folder that holds blake3.h; by default the
# newest /usr/share/cargo/registry/blake3-*/c is taken.

set(DORVANE_BLAKE3_DIR "" CACHE PATH "Folder of BLAKE3's C sources (default: from librust-blake3-dev)")
set(blake3_dir "${DORVANE_BLAKE3_DIR}")
if(NOT blake3_dir)
  file(GLOB blake3_candidates LIST_DIRECTORIES true /usr/share/cargo/registry/blake3-*/c)
  list(SORT blake3_candidates COMPARE NATURAL ORDER DESCENDING)
  list(LENGTH blake3_candidates blake3_count)
  if(blake3_count GREATER 0)
    list(GET blake3_candidates 0 blake3_dir)
  endif()
endif()
if(NOT blake3_dir OR NOT EXISTS "${blake3_dir}/blake3.h" OR NOT EXISTS "${blake3_dir}/blake3_dispatch.c")
  message(FATAL_ERROR "BLAKE3's C sources were not found: install librust-blake3-dev "
    "(scripts/install-deps.sh) or set DORVANE_BLAKE3_DIR to the folder that holds blake3.h")
endif()
message(STATUS "BLAKE3 C sources: ${blake3_dir}")

add_library(dorvane_blake3 STATIC
  ${blake3_dir}/blake3.c
  ${blake3_dir}/blake3_dispatch.c
  ${blake3_dir}/blake3_portable.c)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND NOT WIN32)
  enable_language(ASM)
  target_sources(dorvane_blake3 PRIVATE
    ${blake3_dir}/blake3_sse2_x86-64_unix.S
    ${blake3_dir}/blake3_sse41_x86-64_unix.S
    ${blake3_dir}/blake3_avx2_x86-64_unix.S
    ${blake3_dir}/blake3_avx512_x86-64_unix.S)
else()
  # Elsewhere the portable code alone, which is correct everywhere.
  target_compile_definitions(dorvane_blake3 PRIVATE
    BLAKE3_NO_SSE2 BLAKE3_NO_SSE41 BLAKE3_NO_AVX2 BLAKE3_NO_AVX512 BLAKE3_USE_NEON=0)
endif()
# Third-party code: built as its makers build it, without our warning set, and
# always optimised, since a debug build of the portable parts would crawl.
target_compile_options(dorvane_blake3 PRIVATE $<$<COMPILE_LANGUAGE:C>:-O3>)
set_target_properties(dorvane_blake3 PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(dorvane_blake3 SYSTEM PUBLIC ${blake3_dir})
