// BoyerMoore: finds a byte pattern in a block of bytes with the bad-character
// rule. Patterns hold at most 256 bytes; longer ones are cut to 256.
#ifndef NUV_FOUNDATION_BOYERMOORE_H
#define NUV_FOUNDATION_BOYERMOORE_H

#include <MacTypes.h>

class BoyerMoore {
public:
    BoyerMoore();
    BoyerMoore(char const* pattern, short patternLength, void* data, long dataLength);
    virtual ~BoyerMoore();

    virtual void SetSearchString(char const* pattern, short length);
    // From a length-prefixed string.
    virtual void SetSearchString(unsigned char* pattern);
    // The pattern as a C string; buffer holds at least length + 1 bytes.
    virtual char* GetSearchString(char* buffer);
    virtual void SetSearchData(void* data, long length);
    // Position of the first match counted from data + offset; -1 when none.
    virtual long Search();
    virtual long Search(long offset, char const* pattern, short length);
    virtual long Search(long offset, unsigned char* pattern);
    virtual void SetCaseSensitve(bool caseSensitive);
    virtual bool GetCaseSensitive();
    virtual short GetSearchStringLength();
    virtual void PrepareSearchData();
    virtual void CleanupSearchData();
    virtual void BuildSkipTable();

protected:
    enum { kMaxPattern = 256 };

    UInt8 mSkipTable[256];
    UInt8 mPattern[kMaxPattern];
    SInt16 mPatternLength;
    UInt8 const* mData;
    SInt32 mDataLength;
    SInt32 mOffset;
    UInt8 const* mCursor;
    bool mCaseInsensitive;
};

#endif
