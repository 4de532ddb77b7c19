// Failing heap allocations for the tests: the program's own forms of the
// non-throwing operator new (plain and array) follow a plan set by the test
// thread. The Memory Manager's blocks have the harness for this
// (HarnessPlanAllocations); the code that takes heap memory with
// new (std::nothrow), the Core Foundation objects among it, has this.
#include "ModelTestSupport.h"

#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

struct Plan {
    std::mutex lock;
    std::vector<char> steps;
    size_t next = 0;
    std::thread::id thread;
};

Plan& ThePlan()
{
    static Plan* plan = new Plan;
    return *plan;
}

// True when the plan wants this allocation to fail; takes one step of it.
// Only the thread that set the plan takes steps.
bool PlannedFailure()
{
    Plan& plan = ThePlan();
    std::lock_guard<std::mutex> guard(plan.lock);
    if (plan.next >= plan.steps.size() || std::this_thread::get_id() != plan.thread)
        return false;
    return plan.steps[plan.next++] == 'x';
}

} // namespace

void PlanNothrowAllocations(char const* plan)
{
    std::vector<char> steps;
    for (char const* at = plan; at != NULL && *at != 0; ++at)
        steps.push_back(*at);
    Plan& current = ThePlan();
    std::lock_guard<std::mutex> guard(current.lock);
    current.steps.swap(steps);
    current.next = 0;
    current.thread = std::this_thread::get_id();
}

unsigned long PendingNothrowAllocations()
{
    Plan& plan = ThePlan();
    std::lock_guard<std::mutex> guard(plan.lock);
    return (unsigned long)(plan.steps.size() - plan.next);
}

void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    if (PlannedFailure())
        return NULL;
    try {
        return ::operator new(size);
    } catch (std::bad_alloc const&) {
        return NULL;
    }
}

void* operator new[](std::size_t size, std::nothrow_t const&) noexcept
{
    if (PlannedFailure())
        return NULL;
    try {
        return ::operator new[](size);
    } catch (std::bad_alloc const&) {
        return NULL;
    }
}
