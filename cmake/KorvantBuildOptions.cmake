# The warning set every korvant target builds with, as errors unless turned
# off, and the sanitizers when they are on.
function(korvant_build_options target)
  if(KORVANT_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
  if(KORVANT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
