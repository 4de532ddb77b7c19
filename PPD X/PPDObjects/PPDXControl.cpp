/*
 * Carries what the controls have in common: flag strings, an order number and a PostScript body,
 * which it saves to and rebuilds from Settings, and it generates framed PostScript for derived
 * classes. Flags and body arrive from the parser as separate heap objects or from Settings in one
 * shared block, and the destructor must know which. Every walk over the flags uses the same
 * mFlagCursor, so FindControlFlag and the questions built on it disturb a walk with
 * FirstControlFlag and NextControlFlag. PostScript and GeneratePSOutputData return a length and
 * write only when given a buffer.
 */
#include "PPDXControl.h"

#include <new>
#include <stdlib.h>
#include <string.h>

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

// The fixed size has to match the number of entries: a larger number would leave NULL pointers at
// the end, which ValidKeyword would pass to strcmp.
char const* const kInvalidKeywords[30] = {
    "*NVTonalis",
    "*NV_PROP_COLORMODE",
    "*NV_PROP_TZ_PURE_BLACK",
    "*NV_PROP_TZ_OVER_PRINT",
    "*NV_PROP_TZ_RGB_SEPARATION",
    "*NV_PROP_TZ_SOURCE_PROFILES",
    "*NV_PROP_TZ_SIMULATION",
    "*NV_PROP_TZ_SPOTCOLORS",
    "*NV_PROP_TZ_OUTPUT_PROFILE",
    "*NV_PROP_TZ_SIM_SPEED",
    "*NV_PROP_TZ_COLOR_SMART",
    "*NV_PROP_TZ_GAMMA",
    "*NV_PROP_TZ_WHITEPOINT",
    "*NV_PROP_TZ_PHOSPHORS",
    "*NV_PROP_TZ_CRD",
    "*NV_PROP_TZ_CRD_IMAGES",
    "*NV_PROP_TZ_CRD_GRAPHICS",
    "*NV_PROP_TZ_CRD_TEXT",
    "*NV_PROP_TZ_CRD_IMAGES_HT",
    "*NV_PROP_TZ_CRD_GRAPHICS_HT",
    "*NV_PROP_TZ_CRD_TEXT_HT",
    "*NV_LOCAL_PROP_FIRSTPAGESOURCE",
    "*NV_LOCAL_PROP_FIRSTPAGEMEDIA",
    "*NV_LOCAL_PROP_BACKPAGESOURCE",
    "*NV_LOCAL_PROP_BACKPAGEMEDIA",
    "*NV_PROP_WATERMARK_FIRSTPAGEONLY",
    "*NV_PROP_WATERMARK_FOREGROUND",
    "*NV_PROP_WATERMARK_OUTLINE",
    "*NV_PROP_WATERMARK",
    "*NV_PROP_LOCAL_NVLANDSCAPE",
};

// The closing space here and the line feed in the end mark are part of the output. Their lengths
// are taken with sizeof, so a changed text needs no other edit.
static char const kBeginFeature[] = "%%BeginFeature: ";
static char const kEndFeature[] = "%%EndFeature\n";

PPDXControl::PPDXControl()
    : PPDXElement(), mType(kUnknownControl), mOrder(0), mControlFlags(),
      mFlagCursor(mControlFlags.Begin()), mPostScript(NULL), mPostScriptLength(0), mValid(true),
      mFlagBlock(NULL), mFlagBlockCount(0), mPartsBlock(NULL)
{
}

// Takes over the body, which must come from malloc because the destructor frees it. A NULL body
// forces the length to 0 whatever was passed.
PPDXControl::PPDXControl(char const* keyword, __CFString const* localizedName, PointerList& controlFlags,
                         unsigned char* postScript, long const& postScriptLength, bool const& visible)
    : PPDXElement(keyword, localizedName, visible), mType(kUnknownControl), mOrder(0), mControlFlags(),
      mFlagCursor(mControlFlags.Begin()), mPostScript(postScript),
      mPostScriptLength(postScript ? (SInt32)postScriptLength : 0), mValid(true),
      mFlagBlock(NULL), mFlagBlockCount(0), mPartsBlock(NULL)
{
    // The flag strings become the control's; their nodes move with them.
    mControlFlags.TakeOver(controlFlags);
    // The cursor was set while the list was still empty and has to be placed again now that the
    // nodes have moved in.
    mFlagCursor = mControlFlags.Begin();
    if (mPostScriptLength < 0)
        mPostScriptLength = 0;
}

PPDXControl::PPDXControl(Settings& settings, long const& id)
    : PPDXElement(settings, id), mType(kUnknownControl), mOrder(0), mControlFlags(),
      mFlagCursor(mControlFlags.Begin()), mPostScript(NULL), mPostScriptLength(0), mValid(true),
      mFlagBlock(NULL), mFlagBlockCount(0), mPartsBlock(NULL)
{
    SInt32 const itemId = (SInt32)id;
    SInt16 order = 0;
    // Only a stored item of exactly two bytes is accepted; otherwise the order stays 0.
    if (PPDStateGetExact(settings, kPPDTagOrder, itemId, &order, (SInt32)sizeof(order)) == 0)
        mOrder = order;

    // The PostScript and the flags (each followed by "|") are read in place,
    // then copied into one block: the flag strings, as many as there are
    // pieces, followed by the PostScript.
    void const* postScript = NULL;
    long postScriptLength = 0;
    PPDStatePeekBytes(settings, kPPDTagPostScript, itemId, postScript, postScriptLength);
    void const* stored = NULL;
    long storedLength = 0;
    SInt32 pieces = 0;
    if (PPDStatePeekBytes(settings, kPPDTagControlFlags, itemId, stored, storedLength)) {
        // One more than the number of bars, so that text after the last bar counts too. "A|B|" has
        // two bars and gives three pieces, the last of them empty; the count is an upper limit for
        // the flags, not their number.
        pieces = 1;
        char const* flags = (char const*)stored;
        for (char const* bar = (char const*)memchr(flags, '|', (size_t)storedLength); bar != NULL;
             bar = (char const*)memchr(bar + 1, '|', (size_t)(flags + storedLength - bar - 1)))
            ++pieces;
    }
    if (pieces > 0 || postScriptLength > 0) {
        // The strings come first because malloc's result is aligned for them, while the PostScript
        // bytes can start at any address.
        size_t const flagBytes = (size_t)pieces * sizeof(CString);
        mPartsBlock = malloc(flagBytes + (size_t)postScriptLength);
        if (mPartsBlock != NULL) {
            if (pieces > 0) {
                mFlagBlock = static_cast<CString*>(mPartsBlock);
                // The memory is raw, so each string is constructed by hand and the destructor has
                // to destroy each one by hand as well.
                for (SInt32 i = 0; i < pieces; ++i)
                    new (&mFlagBlock[i]) CString();
                mFlagBlockCount = pieces;
            }
            if (postScriptLength > 0)
                mPostScript = static_cast<unsigned char*>(mPartsBlock) + flagBytes;
        } else {
            // No room for the one block: the parts as blocks of their own.
            if (pieces > 0) {
                // mPartsBlock stays NULL on this path, which is how the destructor knows to use
                // delete[] and a separate free.
                mFlagBlock = new CString[pieces];
                mFlagBlockCount = pieces;
            }
            if (postScriptLength > 0)
                mPostScript = (unsigned char*)malloc((size_t)postScriptLength);
        }
        // Both paths meet here. Without memory for the body the length stays 0, in step with the
        // NULL pointer.
        if (mPostScript != NULL) {
            memcpy(mPostScript, postScript, (size_t)postScriptLength);
            mPostScriptLength = (SInt32)postScriptLength;
        }
    }

    if (pieces > 0) {
        char const* piece = (char const*)stored;
        char const* const end = piece + storedLength;
        SInt32 used = 0;
        // Splits at the bars and skips empty pieces, so "A||B|" gives the two flags A and B in
        // slots 0 and 1.
        for (;;) {
            char const* bar = (char const*)memchr(piece, '|', (size_t)(end - piece));
            char const* const pieceEnd = bar != NULL ? bar : end;
            if (pieceEnd > piece) {
                CString* flag = &mFlagBlock[used];
                // The slot is counted as used only once the flag is listed, so a rejected piece
                // leaves it free for the next one.
                flag->AssignBytes(piece, (unsigned long)(pieceEnd - piece));
                // A piece that held only NULs is no flag.
                if (!flag->Empty()) {
                    mControlFlags.PushBack(flag);
                    ++used;
                }
            }
            if (bar == NULL)
                break;
            piece = bar + 1;
        }
        mFlagCursor = mControlFlags.Begin();
    }
}

PPDXControl::~PPDXControl()
{
    // Flags from the parser were allocated singly and are deleted here, while those inside the
    // flag block go with the block.
    for (PointerListItr it = mControlFlags.Begin(); it != mControlFlags.End(); ++it) {
        CString* flag = (CString*)*it;
        if (!InFlagBlock(flag))
            delete flag;
    }
    mControlFlags.MakeEmpty();
    // The PostScript lies in the same block as the strings, so it goes with this one free, and the
    // early return keeps it from being freed a second time.
    if (mPartsBlock != NULL) {
        for (SInt32 i = 0; i < mFlagBlockCount; ++i)
            mFlagBlock[i].~CString();
        free(mPartsBlock);
        return;
    }
    delete[] mFlagBlock;
    if (mPostScript != NULL)
        free(mPostScript);
}

short PPDXControl::Save(Settings& settings, long const& id)
{
    short status = PPDXElement::Save(settings, id);
    if (status != 0)
        return status;
    SInt32 const itemId = (SInt32)id;
    SInt16 order = mOrder;
    status = PPDStateAdd(settings, kPPDTagOrder, itemId, &order, (SInt32)sizeof(order));
    if (status != 0)
        return status;
    if (mPostScript != NULL && mPostScriptLength > 0) {
        status = PPDStateAdd(settings, kPPDTagPostScript, itemId, mPostScript, mPostScriptLength);
        if (status != 0)
            return status;
    }
    // The flags "Command" and "Setup" are stored as "Command|Setup|". A NULL or empty flag adds a
    // bare bar, which the constructor skips when reading back.
    if (!mControlFlags.Empty()) {
        CString joined;
        for (ConstPointerListItr it = ((PointerList const&)mControlFlags).Begin();
             it != ((PointerList const&)mControlFlags).End(); ++it) {
            CString const* flag = (CString const*)*it;
            // The result of the operator is not used: the code relies on operator+ appending to
            // joined itself.
            if (flag != NULL && !((CString*)flag)->Empty())
                joined + (char const*)*flag;
            joined + "|";
        }
        status = PPDStateAddText(settings, kPPDTagControlFlags, itemId, joined);
    }
    return status;
}

// A NULL buffer asks for the length alone. Derived classes with several bodies, such as the
// boolean control, replace this.
long PPDXControl::PostScript(unsigned char* out)
{
    long const length = StoredPostScriptLength();
    if (out != NULL && length > 0)
        memcpy(out, mPostScript, (size_t)length);
    return length;
}

// Compares whole keywords, including the asterisk and upper and lower case. NULL is not valid
// either.
bool PPDXControl::ValidKeyword(char const* keyword)
{
    if (keyword == NULL)
        return false;
    for (char const* invalid : kInvalidKeywords) {
        if (strcmp(keyword, invalid) == 0)
            return false;
    }
    return true;
}

CString* PPDXControl::FirstString(PointerListItr& cursor, PointerList& list)
{
    cursor = list.Begin();
    if (cursor == list.End())
        return NULL;
    return (CString*)*cursor;
}

// At the end the cursor is not moved any further, so repeated calls keep returning NULL. Callers
// take NULL as the end, so a NULL entry in the list would stop their walk as well.
CString* PPDXControl::NextString(PointerListItr& cursor, PointerList& list)
{
    if (cursor == list.End())
        return NULL;
    ++cursor;
    if (cursor == list.End())
        return NULL;
    return (CString*)*cursor;
}

long PPDXControl::ControlFlagCount() const
{
    return mControlFlags.Size();
}

char const* PPDXControl::FirstControlFlag()
{
    CString* flag = FirstString(mFlagCursor, mControlFlags);
    return flag ? (char const*)*flag : NULL;
}

char const* PPDXControl::NextControlFlag()
{
    CString* flag = NextString(mFlagCursor, mControlFlags);
    return flag ? (char const*)*flag : NULL;
}

// On a match the cursor stays at the flag found, and after a miss it is at the end. Start again
// with FirstControlFlag after calling this.
bool PPDXControl::FindControlFlag(char const* flag)
{
    if (flag == NULL)
        return false;
    for (CString* each = FirstString(mFlagCursor, mControlFlags); each != NULL;
         each = NextString(mFlagCursor, mControlFlags)) {
        if (*each == flag)
            return true;
    }
    return false;
}

bool PPDXControl::IsCommand() { return FindControlFlag("Command"); }
bool PPDXControl::IsSpooler() { return FindControlFlag("Spooler"); }
bool PPDXControl::IsSetup() { return FindControlFlag("Setup"); }
bool PPDXControl::IsMacKRT() { return FindControlFlag("MacKRT"); }
// The flag word looked for is shorter than the method's name suggests.
bool PPDXControl::IsMacImgShift() { return FindControlFlag("MacIS"); }

// A missing or empty body is replaced by one line feed. Framed output for keyword "*Duplex",
// option "True" and a body of 2 bytes takes 16 + 7 + 1 + 4 + 1 + 2 + 13 = 44 bytes. No closing NUL
// is written, so the returned length is the only measure of the result.
long PPDXControl::GeneratePSOutputData(unsigned char* out, unsigned char* body, long const& bodyLength,
                                       char const* option, bool const& framed)
{
    static unsigned char const kLineFeed = '\n';
    unsigned char const* bodyBytes = &kLineFeed;
    long bodySize = 1;
    if (body != NULL && bodyLength > 0) {
        bodyBytes = body;
        bodySize = bodyLength;
    }
    if (!framed) {
        if (out != NULL)
            memcpy(out, bodyBytes, (size_t)bodySize);
        return bodySize;
    }
    char const* keyword = Keyword();
    if (keyword == NULL)
        keyword = "";
    if (option == NULL)
        option = "";
    size_t const beginLength = sizeof(kBeginFeature) - 1;
    size_t const keywordLength = strlen(keyword);
    size_t const optionLength = strlen(option);
    size_t const endLength = sizeof(kEndFeature) - 1;
    long const total = (long)(beginLength + keywordLength + 1 + optionLength + 1) + bodySize + (long)endLength;
    // The length is complete before anything is written, so a measuring call and a filling call
    // agree as long as the arguments are the same.
    if (out == NULL)
        return total;
    unsigned char* p = out;
    memcpy(p, kBeginFeature, beginLength);
    p += beginLength;
    memcpy(p, keyword, keywordLength);
    p += keywordLength;
    *p++ = ' ';
    memcpy(p, option, optionLength);
    p += optionLength;
    *p++ = '\n';
    memcpy(p, bodyBytes, (size_t)bodySize);
    p += bodySize;
    memcpy(p, kEndFeature, endLength);
    return total;
}

// Puts text in place of the first hex string in the PostScript, angle brackets included, or at the
// end if there is none. The result is a malloc block that the caller has to free; unusable input
// or lack of memory gives 0 and a NULL result.
long PPDXControl::Inject(char const* keyword, unsigned char const* postScript, long length, char const* text,
                         unsigned char*& result)
{
    result = NULL;
    if (keyword == NULL || postScript == NULL || text == NULL || length < 1)
        return 0;
    size_t const textLength = strlen(text);
    // Room for the whole PostScript and the text; the keyword's length is
    // part of the historical size of this buffer.
    unsigned char* buffer = (unsigned char*)malloc(strlen(keyword) + (size_t)length + textLength + 1);
    if (buffer == NULL)
        return 0;

    long start = -1;
    long i = 0;
    // Looks for a single "<", which opens a hex string, and steps over "<<", which opens a
    // dictionary. In "<< /A <41> >>" the search passes the first two characters and stops at index
    // 6.
    while (i < length) {
        if (postScript[i] != '<') {
            ++i;
            continue;
        }
        if (i + 1 < length && postScript[i + 1] == '<') {
            i += 2;  // a dictionary opening stays as it is
            // In "<<<41>" a hex string follows the dictionary opening directly, and the third
            // bracket at index 2 is the start.
            if (i < length && postScript[i] == '<') {
                start = i;
                break;
            }
            continue;
        }
        start = i;
        break;
    }

    long written = 0;
    // With no hex string to replace, the PostScript is kept whole and the text follows it.
    if (start < 0) {
        memcpy(buffer, postScript, (size_t)length);
        written = length;
        memcpy(buffer + written, text, textLength);
        written += (long)textLength;
    } else {
        // With text "(X)", "a <41> b" has start 2 and end 5 and becomes "a (X) b", 7 bytes. If no
        // ">" follows, everything from the opening bracket on is dropped, so "a <41" becomes "a
        // (X)".
        long end = start + 1;
        while (end < length && postScript[end] != '>')
            ++end;
        memcpy(buffer, postScript, (size_t)start);
        written = start;
        memcpy(buffer + written, text, textLength);
        written += (long)textLength;
        if (end < length) {
            long const rest = length - (end + 1);
            memcpy(buffer + written, postScript + end + 1, (size_t)rest);
            written += rest;
        }
    }
    // The block is not closed with a NUL, so the caller must go by the returned length.
    result = buffer;
    return written;
}
