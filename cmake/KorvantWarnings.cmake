# The warning set every korvant target builds with, as errors unless turned off.
function(korvant_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
  if(KORVANT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
