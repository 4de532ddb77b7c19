/*
 * Carries a page's two visibility flags and a link to its scroll pane on top of what PPDXElement
 * keeps. Save adds the base's items first and then the flags as one-byte items under the same id,
 * and the constructor that takes Settings reads them back in that order. The pane link is not
 * saved: it starts as NULL and is set through SetScrollDown.
 */
#include "PPDXProperty.h"

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"

PPDXProperty::PPDXProperty() : PPDXElement(), mScrollPane(NULL), mShowInPrintProp(false), mShowInApp(false) {}

PPDXProperty::PPDXProperty(char const* keyword, __CFString const* localizedName, bool const& visible,
                           bool const& showInPrintProp, bool const& showInApp)
    : PPDXElement(keyword, localizedName, visible), mScrollPane(NULL), mShowInPrintProp(false), mShowInApp(false)
{
    // Must come before the two assignments, because it clears both flags again.
    Initialize();
    mShowInPrintProp = showInPrintProp;
    mShowInApp = showInApp;
}

PPDXProperty::PPDXProperty(Settings& settings, long const& id)
    : PPDXElement(settings, id), mScrollPane(NULL), mShowInPrintProp(false), mShowInApp(false)
{
    SInt32 const itemId = (SInt32)id;
    // Missing or unreadable, the rest is not read either; another size
    // leaves the flag alone.
    UInt8 byte = 0;
    short const status = PPDStateGetExact(settings, kPPDTagShowInPrintProp, itemId, &byte, 1);
    // Any nonzero byte counts as true.
    if (status == 0)
        mShowInPrintProp = byte != 0;
    else if (status != kPPDStateBadItem)
        return;
    PPDStateReadBool(settings, kPPDTagShowInApp, itemId, mShowInApp);
}

// Leaves mScrollPane alone; the page does not own the pane.
PPDXProperty::~PPDXProperty() {}

void PPDXProperty::Initialize()
{
    mScrollPane = NULL;
    mShowInPrintProp = false;
    mShowInApp = false;
}

short PPDXProperty::Save(Settings& settings, long const& id)
{
    short status = PPDXElement::Save(settings, id);
    if (status != 0)
        return status;
    SInt32 const itemId = (SInt32)id;
    if ((status = PPDStateAddByte(settings, kPPDTagShowInPrintProp, itemId, mShowInPrintProp)) != 0)
        return status;
    return PPDStateAddByte(settings, kPPDTagShowInApp, itemId, mShowInApp);
}
