# One interface target carries the language standard, warnings and sanitizer
# flags for every target of the project.
add_library(dorvane_common INTERFACE)
target_compile_features(dorvane_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(dorvane_common INTERFACE -Wall -Wextra)

# The test command builds with the stricter set and turns warnings into errors,
# so a new warning fails CI instead of piling up.
option(DORVANE_STRICT "Build with -Wshadow -Wconversion -Wold-style-cast -Wpedantic and -Werror" OFF)
if(DORVANE_STRICT)
  target_compile_options(dorvane_common INTERFACE
    -Wshadow -Wconversion -Wold-style-cast -Wpedantic -Werror)
endif()

option(DORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(DORVANE_SANITIZE)
  target_compile_options(dorvane_common INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(dorvane_common INTERFACE -fsanitize=address,undefined)
endif()

# Fuzzing builds every target with coverage instrumentation for libFuzzer and
# the sanitizers; the fuzz targets themselves add libFuzzer's main().
option(DORVANE_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(DORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DORVANE_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
  endif()
  set(DORVANE_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(dorvane_common INTERFACE -fsanitize=fuzzer-no-link ${DORVANE_FUZZ_SANITIZERS})
  target_link_options(dorvane_common INTERFACE ${DORVANE_FUZZ_SANITIZERS})
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
