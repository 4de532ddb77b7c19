// QuickDraw's pseudo-random number generator.
//
// Random() steps the process-wide seed (seed * 16807 modulo 2^31 - 1) and
// answers its low 16 bits as a signed number, -32768 never (it becomes 0).
// Each process starts from a seed of its own (the time and the process id, so
// that two programs do not walk the same names); NUVSetRandomSeed sets it, as programs set
// qd.randSeed, so that tests get a known sequence.
#ifndef NUV_CARBON_QDRANDOM_H
#define NUV_CARBON_QDRANDOM_H

#include <MacTypes.h>

NUV_EXTERN_C_BEGIN

NUV_EXPORT SInt16 Random(void);
// The seed is folded into 1 .. 2^31 - 2 (a seed of 0, which would stick at 0,
// becomes 1).
NUV_EXPORT void NUVSetRandomSeed(SInt32 seed);
NUV_EXPORT SInt32 NUVGetRandomSeed(void);

NUV_EXTERN_C_END

#endif
