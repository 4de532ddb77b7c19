// Test hooks of tx10: block tracking of tessary_malloc, forced allocation
// failures and call counters. Not used by the system's code.
#ifndef TX10_TX10_DEBUG_H
#define TX10_TX10_DEBUG_H

#include <tx10/tx10.h>

#ifdef __cplusplus
extern "C" {
#endif

// Blocks handed out by tessary_malloc and not yet released.
TX10_EXPORT size_t tessary_debugLiveBlocks(void);
// tessary_free calls on a pointer that tessary_malloc did not hand out (such
// as a text that stays the framework's); the block is left alone.
TX10_EXPORT size_t tessary_debugBadFrees(void);
// The next n calls of tessary_malloc fail (return NULL).
TX10_EXPORT void tessary_debugFailNextAllocations(int n);
// How often a public call (by its name, e.g. "INIT_connectToServer") was made.
TX10_EXPORT int tx10_debugCallCount(const char* call);
// Clears the counters above (not the tracked blocks).
TX10_EXPORT void tx10_debugResetCounters(void);
// Connections currently open in the process.
TX10_EXPORT size_t tx10_debugLiveConnections(void);

#ifdef __cplusplus
}
#endif

#endif
