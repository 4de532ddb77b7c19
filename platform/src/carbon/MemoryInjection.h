// The harness's plan of failing allocations (Harness/HarnessMemory.h), for
// the managers whose storage stands for Memory Manager blocks.
#ifndef NUV_CARBON_MEMORYINJECTION_H
#define NUV_CARBON_MEMORYINJECTION_H

namespace carbonmemory {

// True when the harness wants this allocation to fail; takes one step of
// the plan.
bool InjectedFailure();

}  // namespace carbonmemory

#endif
