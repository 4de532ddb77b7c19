// The base of the PPD options a pane can show and a job can carry, and the
// framing of their PostScript as DSC features.
#ifndef PPDX_CONTROL_H
#define PPDX_CONTROL_H

#include <stdint.h>

#include "PPDXElement.h"
#include "PointerList.h"

enum CNTL_TYPE : SInt32 {
    kUnknownControl = 0,
    kJobNoteControl = 1,
    kRangeControl = 2,
    kBooleanControl = 3,
    kPopupControl = 4,
    kSpecialOptionControl = 5
};

// The keywords a PPD may not name as shortcuts.
extern char const* const kInvalidKeywords[30];

class PPDXControl : public PPDXElement {
public:
    PPDXControl();
    // Takes over the CString* entries of `controlFlags`, which is left empty,
    // and the malloc'd PostScript.
    PPDXControl(char const* keyword, __CFString const* localizedName, PointerList& controlFlags,
                unsigned char* postScript, long const& postScriptLength, bool const& visible);
    PPDXControl(Settings& settings, long const& id);
    virtual ~PPDXControl() = 0;

    virtual short Save(Settings& settings, long const& id);
    virtual void ResetToDefaultValue() = 0;
    // With NULL, the number of bytes the PostScript takes; with a buffer of at
    // least that size, fills it and returns the same number.
    virtual long PostScript(unsigned char* out);
    virtual short Restore(Settings& settings, long const& id) = 0;

    CNTL_TYPE Type() const { return mType; }
    // False for a control rebuilt from a saved state that was damaged (a
    // count beyond what the record can hold).
    bool Valid() const { return mValid; }
    short Order() const { return mOrder; }

    static bool ValidKeyword(char const* keyword);

    static CString* FirstString(PointerListItr& cursor, PointerList& list);
    static CString* NextString(PointerListItr& cursor, PointerList& list);

    long ControlFlagCount() const;
    char const* FirstControlFlag();
    char const* NextControlFlag();
    bool FindControlFlag(char const* flag);
    bool IsCommand();
    bool IsSpooler();
    bool IsSetup();
    bool IsMacKRT();
    bool IsMacImgShift();

    // Frames one feature: "%%BeginFeature: " keyword " " option LF, the body
    // (one LF when there is none), "%%EndFeature\n". With a NULL output only
    // the length is computed; no NUL is written or counted.
    long GeneratePSOutputData(unsigned char* out, unsigned char* body, long const& bodyLength,
                              char const* option, bool const& framed);

    // A new buffer (free it with free) holding the PostScript with `text` in
    // place of its placeholder, or appended when it has none; its length.
    long Inject(char const* keyword, unsigned char const* postScript, long length, char const* text,
                unsigned char*& result);

protected:
    void SetType(CNTL_TYPE type) { mType = type; }
    void MarkDamaged() { mValid = false; }
    unsigned char const* StoredPostScript() const { return mPostScript; }
    long StoredPostScriptLength() const { return mPostScript ? mPostScriptLength : 0; }

private:
    CNTL_TYPE mType;
    SInt16 mOrder;
    PointerList mControlFlags;
    PointerListItr mFlagCursor;
    bool InFlagBlock(CString const* flag) const
    {
        uintptr_t const at = (uintptr_t)flag;
        uintptr_t const first = (uintptr_t)mFlagBlock;
        return mFlagBlock != NULL && at >= first && at < first + (uintptr_t)mFlagBlockCount * sizeof(CString);
    }

    unsigned char* mPostScript;
    SInt32 mPostScriptLength;
    bool mValid;
    // The flags of a control rebuilt from a saved state live in one array;
    // flags handed over at construction are CStrings of their own.
    CString* mFlagBlock;
    SInt32 mFlagBlockCount;
    // A restored control's flag array and PostScript, one malloc block;
    // NULL when the control's parts are blocks of their own.
    void* mPartsBlock;
};

#endif
