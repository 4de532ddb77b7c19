/*
 * Walks, searches, saves and restores a list of page pointers. Save writes the page count and then
 * lets each page write itself under an id made from its position; the restoring constructor reads
 * the count and builds the pages from the same ids. First, Next, Find and Save share one cursor,
 * so calling Find or Save inside a First/Next loop moves that loop's position.
 */
#include "PPDXProperties.h"

#include "PPDXControls.h"
#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

PPDXProperties::PPDXProperties() : mPages(), mCursor(mPages.Begin()), mValid(true) {}

PPDXProperties::PPDXProperties(Settings& settings) : mPages(), mCursor(mPages.Begin()), mValid(true)
{
    SInt32 count = 0;
    // A state without a readable count gives an empty list that is still valid.
    if (!PPDStateReadCount(settings, kPPDStatePages, PPDStateCountId(kPPDStatePages), count))
        return;
    if (count < 0 || count > kPPDStateMaxEntries) {
        mValid = false;
        return;
    }
    // Ids follow the list order: page 0 is read from 3001, page 1 from 3002.
    for (SInt32 n = 0; n < count; ++n)
        Add(new PPDXProperty(settings, PPDStateEntryId(kPPDStatePages, n)));
}

PPDXProperties::~PPDXProperties() {}

void PPDXProperties::Add(PPDXProperty* page)
{
    if (page != NULL)
        mPages.PushBack(page);
}

PPDXProperty* PPDXProperties::First()
{
    mCursor = mPages.Begin();
    return mCursor == mPages.End() ? NULL : (PPDXProperty*)*mCursor;
}

PPDXProperty* PPDXProperties::Next()
{
    // At the end the cursor stays put, so further calls keep returning NULL.
    if (mCursor == mPages.End())
        return NULL;
    ++mCursor;
    return mCursor == mPages.End() ? NULL : (PPDXProperty*)*mCursor;
}

PPDXProperty* PPDXProperties::Find(char const* text, bool const& exact)
{
    if (text == NULL)
        return NULL;
    for (PPDXProperty* page = First(); page != NULL; page = Next())
        if (PPDXControls::KeywordMatches(page->Keyword(), text, exact))
            return page;
    return NULL;
}

short PPDXProperties::Save(Settings& settings)
{
    SInt32 const count = (SInt32)mPages.Size();
    // Checked before the first write, so a list that is too long adds nothing to the store.
    if (count > kPPDStateMaxEntries)
        return kPPDStateTooManyEntries;
    short status = PPDStateAddSInt32(settings, kPPDStatePages, PPDStateCountId(kPPDStatePages), count);
    if (status != 0)
        return status;
    SInt32 n = 0;
    for (PPDXProperty* page = First(); page != NULL; page = Next(), ++n) {
        status = page->Save(settings, PPDStateEntryId(kPPDStatePages, n));
        if (status != 0)
            return status;
    }
    return status;
}
