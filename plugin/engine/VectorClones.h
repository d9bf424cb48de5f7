#pragma once

// The engine's long loops over samples and bins are written so that the compiler runs them on
// several values at once. Where the compiler can build a function twice, once for processors
// with AVX2 and once for all others, and the loader picks the one that fits the processor the
// plug-in runs on, those loops take eight values at a time instead of four. Both builds give the
// same results bit for bit: the same operations in the same order, only in wider registers (the
// engine is compiled with -ffp-contract=off, so no build fuses a multiply and an add into one
// rounding).
//
// The loader picks a copy by running a resolver while it relocates the program. Built with
// ThreadSanitizer, that resolver calls into the sanitizer's runtime before it has started, and
// the program crashes before main. A build with a sanitizer checks the code, not its speed: it
// has the plain copy only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
 #define SKIV_SANITIZED_BUILD 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) \
     || __has_feature(hwaddress_sanitizer)
  #define SKIV_SANITIZED_BUILD 1
 #endif
#endif

#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__)) && ! defined(SKIV_SANITIZED_BUILD)
 #define SKIV_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define SKIV_VECTOR_CLONES
#endif
