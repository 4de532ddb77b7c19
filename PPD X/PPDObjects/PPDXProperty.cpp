#include "PPDXProperty.h"

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"

PPDXProperty::PPDXProperty() : PPDXElement(), mScrollPane(NULL), mShowInPrintProp(false), mShowInApp(false) {}

PPDXProperty::PPDXProperty(char const* keyword, __CFString const* localizedName, bool const& visible,
                           bool const& showInPrintProp, bool const& showInApp)
    : PPDXElement(keyword, localizedName, visible), mScrollPane(NULL), mShowInPrintProp(false), mShowInApp(false)
{
    Initialize();
    mShowInPrintProp = showInPrintProp;
    mShowInApp = showInApp;
}

PPDXProperty::PPDXProperty(Settings& settings, long const& id)
    : PPDXElement(settings, id), mScrollPane(NULL), mShowInPrintProp(false), mShowInApp(false)
{
    SInt32 const itemId = (SInt32)id;
    SInt32 size = 0;
    if (PPDStateProbe(settings, kPPDTagShowInPrintProp, itemId, size) != 0)
        return;
    if (size == 1) {
        UInt8 byte = 0;
        if (PPDStateGetExact(settings, kPPDTagShowInPrintProp, itemId, &byte, 1) != 0)
            return;
        mShowInPrintProp = byte != 0;
    }
    PPDStateReadBool(settings, kPPDTagShowInApp, itemId, mShowInApp);
}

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
