# Instrumentation for the libFuzzer targets of fuzz/ (SFP_FUZZ=ON).
#
# Everything is compiled with the fuzzer's coverage hooks and with ASan and
# UBSan, not only the fuzz targets: the code they exercise lives in the
# libraries, and a fuzzer is blind to the coverage of code built without them.
if(NOT SFP_FUZZ)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SFP_FUZZ needs clang (libFuzzer): configure with "
                        "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
