// NUVTessaryPrinterPList: the per-user printer list, which keeps for each
// printer name the print-server address the user entered and whether
// two-way communication with it is on. It lives at $HOME followed by
// "/Library/Preferences/NUV.TessaryPrinter.plist" and is shared by every
// plug-in that talks to the server; each keeps its own copy and writes the
// whole list when it saves.
#ifndef NUV_NUVTESSARYPRINTERPLIST_H
#define NUV_NUVTESSARYPRINTERPLIST_H

#include "PropertyListFile.h"
#include "CString.h"

class NUVTessaryPrinterPList : public PropertyListFile {
public:
    // Reads the list. Entries that are not a (name string, address string,
    // Boolean) triple are skipped; a missing or unreadable file, or no HOME,
    // gives an empty list.
    NUVTessaryPrinterPList();
    virtual ~NUVTessaryPrinterPList();

    // The array index of the named printer's entry (names compared without
    // regard to case); found false and the index past the list otherwise.
    long Exists(__CFString const* name, bool& found);
    // The named printer's address, without an added reference, or NULL.
    __CFString const* Find(__CFString const* name);
    // Replaces the address and flag of a listed printer (its name keeps its
    // letter case) or appends a new entry; false, changing nothing, when the
    // texts cannot be made into strings.
    bool Add(CString* name, CString* address, bool enabled);
    bool setIPEnabled(__CFString const* name, bool enabled);
    bool getIPEnabled(__CFString const* name);

    // Writes the whole list (creating the preferences folders when missing).
    bool Save();
    bool Valid() { return mValid; }

private:
    __CFArray* mPrinterList;
    bool mDirty;
    bool mValid;
};

#endif
