// The ordered, non-owning list of a document's property pages.
#ifndef PPDX_PROPERTIES_H
#define PPDX_PROPERTIES_H

#include "PPDXProperty.h"
#include "PointerList.h"

class PPDXProperties {
public:
    PPDXProperties();
    // Builds pages from a saved state; Valid() is false when the state's page
    // count is damaged.
    explicit PPDXProperties(Settings& settings);
    virtual ~PPDXProperties();

    void Add(PPDXProperty* page);
    UInt32 Count() const { return (UInt32)mPages.Size(); }
    bool Empty() const { return mPages.Empty(); }
    PPDXProperty* First();
    PPDXProperty* Next();
    PPDXProperty* Find(char const* text, bool const& exact);
    short Save(Settings& settings);

    bool Valid() const { return mValid; }

private:
    PPDXProperties(PPDXProperties const&) = delete;
    PPDXProperties& operator=(PPDXProperties const&) = delete;

    PointerList mPages;
    PointerListItr mCursor;
    bool mValid;
};

#endif
