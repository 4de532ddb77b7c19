// A property page: the top level of the vendor's option layout.
#ifndef PPDX_PROPERTY_H
#define PPDX_PROPERTY_H

#include "PPDXElement.h"

class PPDXScrollPane;

class PPDXProperty : public PPDXElement {
public:
    // Both flags start false and no pane is attached.
    PPDXProperty();
    PPDXProperty(char const* keyword, __CFString const* localizedName, bool const& visible,
                 bool const& showInPrintProp, bool const& showInApp);
    PPDXProperty(Settings& settings, long const& id);
    virtual ~PPDXProperty();

    virtual short Save(Settings& settings, long const& id);

    // Resets the pane link without deleting the pane, and leaves the state of PPDXElement
    // untouched.
    void Initialize();
    bool ShowInPrintProp() const { return mShowInPrintProp; }
    bool ShowInApp() const { return mShowInApp; }
    PPDXScrollPane* GetScrollDown() const { return mScrollPane; }
    // Stores the bare pointer; a pane set earlier is not deleted.
    void SetScrollDown(PPDXScrollPane* pane) { mScrollPane = pane; }

private:
    // Not owned, and NULL until SetScrollDown is called, so users of GetScrollDown must check it.
    PPDXScrollPane* mScrollPane;
    bool mShowInPrintProp;
    bool mShowInApp;
};

#endif
