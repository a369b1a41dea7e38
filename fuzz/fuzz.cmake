# Included by `project()` of the main build when fuzz/run configures build-fuzz: everything is
# compiled with clang's fuzzer coverage, AddressSanitizer and UndefinedBehaviorSanitizer, and the
# fuzz targets are added once the main build has defined its libraries.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)
set(BILDSVEP_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
cmake_language(DEFER CALL include ${BILDSVEP_FUZZ_DIR}/targets.cmake)
