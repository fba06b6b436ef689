# The warning set every korvant target builds with, as errors unless turned
# off, and the sanitizers when they are on.
function(korvant_build_options target)
  if(KORVANT_SANITIZE)
    # -O1, as the sanitizers' own advice has it: the checks are the same, and
    # the long model tests run far faster than unoptimised.
    target_compile_options(${target} PRIVATE -O1 -fsanitize=address,undefined -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(KORVANT_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
  if(KORVANT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The program and what stands in for it in tests are built as small targets
# build them when KORVANT_NO_EXCEPTIONS is on.
function(korvant_exception_options target)
  if(KORVANT_NO_EXCEPTIONS)
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  endif()
endfunction()
