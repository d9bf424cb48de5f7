#pragma once

// The engine's long loops over samples and bins are written so that the compiler runs them on
// several values at once. Where the compiler can build a function twice, once for processors
// with AVX2 and once for all others, and the loader picks the one that fits the processor the
// plug-in runs on, those loops take eight values at a time instead of four. Both builds give the
// same results bit for bit: the same operations in the same order, only in wider registers (the
// engine is compiled with -ffp-contract=off, so no build fuses a multiply and an add into one
// rounding).
#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
 #define SKIV_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define SKIV_VECTOR_CLONES
#endif
