// NUVJobTicket: what a committed pane leaves for the job. It collects the
// PostScript of the chosen options and the keywords whose system-generated
// feature code the print filter is to drop, writes them into a new temporary
// XML property-list file whose path goes into the print-settings ticket, and
// keeps the whole PPD document in that ticket so that the next dialog can
// rebuild it instead of parsing the PPD again.
#ifndef NUV_NUVJOBTICKET_H
#define NUV_NUVJOBTICKET_H

#include <Carbon/Carbon.h>

#include "JobTicket.h"

class NUVPPD;
class PPDXControl;
class PrintSettingsTicket;

// The kind of one entry of the PostScript-data file.
enum PostScriptInjectionSite : int {
    // The main keyword of an option (for example "*NVImageFlag"), as text
    // without a NUL; it comes before its option's PostScript entry.
    kPSKeywordSite = -9,
    // Framed PostScript feature code for one option.
    kPSFeatureSite = 81
};

// Where the PostScript-data files are made: this prefix and a number.
#define kPSDataFilePrefix "/tmp/Ardex.temp"

class NUVJobTicket : public JobTicket {
public:
    // The print-settings ticket to write to (not owned) and the key under
    // which the file's path goes (copied). Not valid without both.
    NUVJobTicket(PrintSettingsTicket* ticket, __CFString const* psDataKey);
    virtual ~NUVJobTicket();

    bool Valid() { return mJobValid; }

    // Appends one entry; an empty entry appends nothing. True when the last
    // error is 0.
    bool Add(PostScriptInjectionSite site, unsigned char* bytes, unsigned long length);
    bool Add(PostScriptInjectionSite site, char* bytes, unsigned long length);
    // Appends the control's current PostScript as one entry.
    bool Add(PostScriptInjectionSite site, PPDXControl* control);

    // Writes the entries into a new file and its path into the ticket under
    // the client. True when there was nothing to write or all of it was
    // written; on any failure the file is removed and the ticket left as it
    // was. Only the first Save after a change writes.
    bool Save(__CFString const* client);

    // Stores the document's state in the ticket under the bundle identifier
    // (as client and key). The URL is not used. What happened:
    // - saved: true, LastError() 0;
    // - a document beyond the state's limits: false with no error. The state
    //   is left out, any earlier state is removed so that the next dialog
    //   parses the PPD afresh, and StateLeftOut() says so. The job's
    //   PostScript does not depend on the state, so callers go on with it;
    // - an earlier state that is locked (it can be neither replaced nor, for
    //   a document beyond the limits, removed): false, LastError()
    //   kPMItemIsLocked, StateLeftOut() false, the earlier state still there;
    // - any other failure (no memory, say): false, LastError() its status,
    //   StateLeftOut() false, the ticket unchanged.
    bool SavePPD(NUVPPD* document, __CFString const* bundleID, __CFURL const* ppdURL);
    bool StateLeftOut() const { return mStateLeftOut; }
    // A new document (the caller deletes it) rebuilt from the state stored
    // under the bundle identifier, on the PPD at the URL; NULL when there is
    // no state, it is damaged, or the PPD is not one the bundle accepts.
    NUVPPD* RestorePPD(__CFString const* bundleID, __CFURL const* ppdURL);

    // Removes the PostScript-data item from the ticket; always true.
    bool Invalidate(__CFString const* client);
    // Sets "com.apple.print.PrintSettings.PMCopies".
    bool EnforceCopiesLimit(__CFString const* client, long copies);

    // The status of the last failed step of this writer (0 after success).
    OSStatus LastError() const { return mJobError; }
    UInt32 EntryCount() const { return mEntryCount; }

private:
    NUVJobTicket(NUVJobTicket const&) = delete;
    NUVJobTicket& operator=(NUVJobTicket const&) = delete;

    // Creates a new file of a fresh name and writes the data into it; the
    // path goes into `path` (capacity bytes). On failure nothing is left on
    // disk and the status says why.
    OSStatus WriteNewFile(__CFData const* xml, char* path, unsigned long capacity);

    PrintSettingsTicket* mPrintSettings;
    __CFString const* mPSDataKey;
    UInt32 mEntryCount;
    __CFArray* mEntries;
    // The writer's own status and validity; the JobTicket part keeps those
    // of the ticket it was made with.
    SInt32 mJobError;
    bool mDirty;
    bool mJobValid;
    bool mStateLeftOut;
};

// A candidate temporary file name: the prefix (none when NULL) followed by a
// pseudo-random number from 0 to 65535 in decimal. Copied into `buffer` when
// one is given (it must hold the prefix and 6 more bytes); returned as a new
// CFString in the Mac Roman encoding, NULL when it cannot be made.
__CFString const* CreateRandomFileName(char* prefix, char* buffer);

#endif
