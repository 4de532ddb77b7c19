// QuickDraw's Random: the Lehmer generator of the classic toolbox.
#include <Carbon/QuickDrawRandom.h>

#include <atomic>

#include <time.h>
#include <unistd.h>

namespace {

// Each process starts from its own seed, so that two programs drawing names
// for temporary files (as every print job does) do not walk the same
// sequence; tests that need a known sequence set the seed.
SInt32 ProcessSeed()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mixed = ((uint64_t)now.tv_sec * 1000003u) ^ (uint64_t)now.tv_nsec ^ ((uint64_t)getpid() << 16);
    SInt32 seed = (SInt32)(mixed % 0x7FFFFFFEu) + 1;
    return seed;
}

std::atomic<SInt32> gRandSeed(ProcessSeed());

} // namespace

SInt16 Random(void)
{
    SInt32 seed = gRandSeed.load(std::memory_order_relaxed);
    SInt32 next;
    do {
        // 16807 * seed modulo 2^31 - 1; the product fits 64 bits.
        next = (SInt32)(((int64_t)seed * 16807) % 0x7FFFFFFF);
        if (next <= 0)
            next += 0x7FFFFFFF;
    } while (!gRandSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    SInt16 value = (SInt16)(UInt16)(next & 0xFFFF);
    return value == -32768 ? 0 : value;
}

void NUVSetRandomSeed(SInt32 seed)
{
    // The generator needs a seed in 1 .. 2^31 - 2; fold anything else into it.
    int64_t folded = seed % 0x7FFFFFFF;
    if (folded < 0)
        folded += 0x7FFFFFFF;
    if (folded == 0)
        folded = 1;
    gRandSeed.store((SInt32)folded, std::memory_order_relaxed);
}

SInt32 NUVGetRandomSeed(void)
{
    return gRandSeed.load(std::memory_order_relaxed);
}
