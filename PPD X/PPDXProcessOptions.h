// Values of the PPD model shared by every document, list and element, and
// guarded by nothing. The display option is kept per thread: a walk on a
// worker (the colour pane's fetch) must neither see nor undo the option that
// an operation on the main thread (a commit's save) set for its own walk.
// Each thread starts with kDisplayDefault. The job-note flag level is one
// value for the whole process (only the parser reads it).
//
// The document class offers these through NUVPPD::Options(),
// NUVPPD::Options(_DISPLAY_OPTIONS_), NUVPPD::GetExtensions() and
// NUVPPD::SetExtensions(); those accessors must read and write the values kept
// here, so that the element classes and lists, which are built and tested
// without the document, see the same value as the document does.
#ifndef PPDX_PROCESS_OPTIONS_H
#define PPDX_PROCESS_OPTIONS_H

#include <MacTypes.h>

// Which elements the lists walk and count: 0 only elements that have a parent
// and are visible, 1 also orphans, 2 also hidden ones, 3 every element. Other
// values can be stored; the lists then count nothing but walk everything.
enum _DISPLAY_OPTIONS_ : SInt32 {
    kDisplayDefault = 0,
    kDisplayIncludeOrphans = 1,
    kDisplayIncludeHidden = 2,
    kDisplayAll = 3
};

// The job-note flag level of the parser: 0, 1 and 2 admit fewer flag names,
// any other value (the initial -1 included) admits all of them.
enum _EXTENSIONS_SUPPORT_ : SInt32 {
    kExtensionsAll = -1,
    kExtensionsLevel0 = 0,
    kExtensionsLevel1 = 1,
    kExtensionsLevel2 = 2
};

class PPDXProcessOptions {
public:
    static _DISPLAY_OPTIONS_ DisplayOption();
    static void DisplayOption(_DISPLAY_OPTIONS_ option);

    static _EXTENSIONS_SUPPORT_ Extensions();
    static void Extensions(_EXTENSIONS_SUPPORT_ level);

private:
    static thread_local _DISPLAY_OPTIONS_ sDisplayOptions;
    static _EXTENSIONS_SUPPORT_ sExtensionsSupport;
};

// Sets the calling thread's display option for the lifetime of one
// operation and puts the old value back when the operation ends, whichever
// way it leaves.
class PPDXDisplayOptionScope {
public:
    explicit PPDXDisplayOptionScope(_DISPLAY_OPTIONS_ option)
        : mSaved(PPDXProcessOptions::DisplayOption())
    {
        PPDXProcessOptions::DisplayOption(option);
    }
    ~PPDXDisplayOptionScope() { PPDXProcessOptions::DisplayOption(mSaved); }
    PPDXDisplayOptionScope(PPDXDisplayOptionScope const&) = delete;
    PPDXDisplayOptionScope& operator=(PPDXDisplayOptionScope const&) = delete;

private:
    _DISPLAY_OPTIONS_ mSaved;
};

#endif
