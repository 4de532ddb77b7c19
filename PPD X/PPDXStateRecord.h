// Layout of the saved PPD state: the tags and ids under which a document, its
// pages, groups, controls, popup items and shortcuts are kept in a Settings
// store. Only this program reads the record back, but it must read back what
// any earlier run of it wrote, so nothing here may change meaning.
#ifndef PPDX_STATE_RECORD_H
#define PPDX_STATE_RECORD_H

#include <MacTypes.h>

// Numeric section tags; a section's count item is (base, base + 2) and its
// n-th entry stands at id base + 1 + n.
enum {
    kPPDStateHeader = 1000,
    kPPDStateVersions = 2000,
    kPPDStatePages = 3000,
    kPPDStateGroups = 4000,
    kPPDStateControls = 5000
};

enum {
    kPPDStateHeaderVersion = 1001,  // 4 bytes, the number 1024
    kPPDStateHeaderFileSpec = 1002, // 70 bytes
    kPPDStateFormatVersion = 1003,
    kPPDStateFileVersion = 1004,
    kPPDStatePCFileName = 1005,
    kPPDStateLanguageVersion = 1006,
    kPPDStateLanguageEncoding = 1007,
    kPPDStateModelName = 1008,
    kPPDStateNVFileVersion = 2001,
    kPPDStateNVVersion = 2002
};

// Element items.
enum {
    kPPDTagKeyword = 'KyWd',
    kPPDTagLocalName = 'LcNm',
    kPPDTagLocalCFName = 'LcCF',
    kPPDTagVisible = 'isVs',
    kPPDTagParentName = 'PrNm'
};

// Page items and group markers.
enum {
    kPPDTagShowInPrintProp = 'SPPg',
    kPPDTagShowInApp = 'SApp',
    kPPDTagGroupMarker = 'gGrp',
    kPPDTagRollDownMarker = 'RlDn',
    kPPDTagScrollPaneMarker = 'ScPn'
};

// Control items.
enum {
    kPPDTagOrder = 'Ordr',
    kPPDTagPostScript = 'PSDt',
    kPPDTagControlFlags = 'CFlg'
};

// Kind markers and kind items.
enum {
    kPPDTagBooleanMarker = 'BlnC',
    kPPDTagBoolValue = 'BCcV',
    kPPDTagBoolDefault = 'BCdV',
    kPPDTagBoolTrueText = 'BCtT',
    kPPDTagBoolFalseText = 'BCfT',
    kPPDTagBoolTruePS = 'BtPT',
    kPPDTagBoolFalsePS = 'BfPT',

    kPPDTagJobNoteMarker = 'JbNt',
    kPPDTagJobNoteText = 'jNtT',
    kPPDTagJobNoteDefault = 'jNDT',
    kPPDTagJobNoteMaxLen = 'jMxL',
    kPPDTagJobNoteMinLen = 'jMnL',
    kPPDTagJobNoteFlags = 'jNtF',
    kPPDTagJobNoteOn = 'jNOn',

    kPPDTagPopupMarker = 'PopC',
    kPPDTagPopupMulti = 'PCMS',
    kPPDTagPopupDefault = 'PCDK',
    kPPDTagPopupItemCount = 'PCIC',
    kPPDTagItemKeyword = 'PCIK',
    kPPDTagItemCFName = 'PCFN',
    kPPDTagItemCName = 'PCIN',
    kPPDTagItemPostScript = 'PCIP',
    kPPDTagItemSelected = 'PCIS',

    kPPDTagRangeMarker = 'RngC',
    kPPDTagRangeValue = 'RCVl',
    kPPDTagRangeMin = 'RCMn',
    kPPDTagRangeMax = 'RCMx',
    kPPDTagRangeIncrement = 'RCIn',
    kPPDTagRangeDefault = 'RCDf',

    kPPDTagSpecialMarker = 'soCN',
    kPPDTagSpecialValue = 'soVl'
};

// Shortcuts: count at kPPDShortcutCountId, keywords from kPPDShortcutCountId + 1.
enum {
    kPPDTagShortcuts = 'StCt',
    kPPDShortcutCountId = 6000
};

// How many entries a section may hold. The n-th entry of a section stands at
// base + 1 + n, so a thousand entries are the most that fit before the ids
// reach the next section; longer lists are refused when saving, and a stored
// count beyond the limit marks the store as damaged.
enum {
    kPPDStateMaxEntries = 1000,
    // Items of one popup. The first kPPDStateDirectItems keep the classic
    // place (control id * 100 + k); the rest live in the negative ids, which
    // no other entry uses, at -(control id * 100000 + k).
    kPPDStateDirectItems = 100,
    kPPDStateMaxPopupItems = 10000
};

// Status of a save refused because the model does not fit the record, and of
// a read that met an item of the wrong size or a damaged count.
enum {
    kPPDStateTooManyEntries = 2100,
    kPPDStateBadItem = 2101
};

// Id of the k-th item (k from 0) of the popup saved at control id `controlId`.
static inline SInt32 PPDStatePopupItemId(SInt32 controlId, SInt32 k)
{
    if (k < kPPDStateDirectItems)
        return controlId * 100 + k;
    return -(controlId * 100000 + k);
}

// Whether every one of `count` items of a popup saved at `controlId` gets an
// id of its own under the layout above.
static inline bool PPDStatePopupItemsFit(SInt32 controlId, SInt32 count)
{
    if (count < 0 || count > kPPDStateMaxPopupItems || controlId < 0)
        return false;
    if (count <= kPPDStateDirectItems)
        return (int64_t)controlId * 100 + count <= INT32_MAX;
    return (int64_t)controlId * 100000 + count <= INT32_MAX;
}

// The id of entry n of the section with the numeric tag `base`.
static inline SInt32 PPDStateEntryId(SInt32 base, SInt32 n)
{
    return base + 1 + n;
}

static inline SInt32 PPDStateCountId(SInt32 base)
{
    return base + 2;
}

#endif
