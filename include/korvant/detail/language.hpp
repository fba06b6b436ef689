// korvant - the language version every korvant header needs, checked first
#pragma once

// Concepts, class types as template arguments and consteval are what the
// containers are made of; an older standard would fail deep inside a header
// with a message about something else. MSVC reports its standard in _MSVC_LANG.
#if defined(_MSVC_LANG)
#define KORVANT_DETAIL_CPLUSPLUS _MSVC_LANG
#else
#define KORVANT_DETAIL_CPLUSPLUS __cplusplus
#endif
#if KORVANT_DETAIL_CPLUSPLUS < 202002L
#error "korvant needs C++20 or later: compile with -std=c++20 (or /std:c++20)"
#endif
#undef KORVANT_DETAIL_CPLUSPLUS

// Whether an operating system runs korvant: not where the compiler targets
// none (as arm-none-eabi does), or where KORVANT_BARE_METAL is defined.
// There korvant needs nothing of the C library and keeps no thread's state.
#if defined(KORVANT_BARE_METAL) || !(defined(__unix__) || defined(__APPLE__) || defined(_WIN32))
#define KORVANT_DETAIL_BARE_METAL 1
#else
#define KORVANT_DETAIL_BARE_METAL 0
#endif
