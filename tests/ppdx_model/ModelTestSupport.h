// Helpers for building PPD model objects directly, without a parsed document.
#ifndef PPDX_MODEL_TEST_SUPPORT_H
#define PPDX_MODEL_TEST_SUPPORT_H

#include <string>
#include <vector>

#include <CoreFoundation/CoreFoundation.h>

#include "PPDXControl.h"
#include "PPDXPopupControl.h"
#include "PointerList.h"

// A localized name; the caller releases it (ScopedName does).
__CFString const* MakeName(char const* text);

struct ScopedName {
    explicit ScopedName(char const* text) : mName(MakeName(text)) {}
    ~ScopedName()
    {
        if (mName)
            CFRelease(mName);
    }
    operator __CFString const*() const { return mName; }
    __CFString const* mName;
};

// A malloc'd copy of the bytes of `text` (no NUL), as the model takes them.
unsigned char* PSBytes(std::string const& text);

// A list of new CString flags for a control to take over.
PointerList Flags(std::vector<char const*> const& words);

// A popup item; `ps` empty means no PostScript.
_PopupItem* MakeItem(char const* keyword, char const* name, std::string const& ps, bool selected = false);

// Asks for the PostScript twice, the second time into a buffer of exactly
// the length the first pass gave, and checks that both passes agree.
std::string TwoPassPostScript(PPDXControl& control);

// A plan for the next non-throwing heap allocations (new (std::nothrow),
// plain and array, Core Foundation's objects among them) of the calling
// thread, one character each: 'x' fails, '.' succeeds; after the plan they
// succeed again. NULL or "" cancels. Throwing allocations are not counted.
void PlanNothrowAllocations(char const* plan);
// Allocations still covered by the current plan.
unsigned long PendingNothrowAllocations();

// The framed feature the controls should produce.
std::string Feature(std::string const& keyword, std::string const& option, std::string const& body);

#endif
