/*
 * Searches a byte block for a pattern by comparing from the pattern's last byte backwards and
 * using a table to jump ahead on a mismatch. Setting a pattern rebuilds the table, so the two stay
 * in step. Search first derives mCursor from the data and the offset, then works with positions
 * relative to it. Pattern, data and offset persist between calls, so a later search may reuse
 * them; the data is borrowed and must outlive the searches.
 */
#include "BoyerMoore.h"

#include <cstring>

BoyerMoore::BoyerMoore()
    : mPatternLength(0), mData(NULL), mDataLength(0), mOffset(0), mCursor(NULL), mCaseInsensitive(false)
{
    std::memset(mPattern, 0, sizeof(mPattern));
    BuildSkipTable();
}

BoyerMoore::BoyerMoore(char const* pattern, short patternLength, void* data, long dataLength)
    : mPatternLength(0), mData(NULL), mDataLength(0), mOffset(0), mCursor(NULL), mCaseInsensitive(false)
{
    std::memset(mPattern, 0, sizeof(mPattern));
    if (data != NULL) {
        mData = static_cast<UInt8 const*>(data);
        // Lengths are kept in 32 bits: negative ones become 0 and larger ones are capped.
        mDataLength = dataLength < 0 ? 0 : (dataLength > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<SInt32>(dataLength));
    }
    SetSearchString(pattern, patternLength);
}

BoyerMoore::~BoyerMoore()
{
}

void BoyerMoore::SetSearchString(char const* pattern, short length)
{
    // The pattern holds 256 bytes: a longer one is cut there.
    if (pattern == NULL || length < 0)
        length = 0;
    if (length > kMaxPattern)
        length = kMaxPattern;
    // memmove allows the new pattern to overlap the one already stored.
    if (length > 0)
        std::memmove(mPattern, pattern, static_cast<size_t>(length));
    mPatternLength = length;
    BuildSkipTable();
}

void BoyerMoore::SetSearchString(unsigned char* pattern)
{
    if (pattern == NULL)
        return;
    // The first byte is the length, at most 255, so a pattern given this way is never cut.
    SetSearchString(reinterpret_cast<char const*>(pattern + 1), static_cast<short>(pattern[0]));
}

char* BoyerMoore::GetSearchString(char* buffer)
{
    if (buffer == NULL)
        return NULL;
    std::memcpy(buffer, mPattern, static_cast<size_t>(mPatternLength));
    buffer[mPatternLength] = '\0';
    return buffer;
}

void BoyerMoore::SetSearchData(void* data, long length)
{
    mData = static_cast<UInt8 const*>(data);
    if (data == NULL || length < 0)
        length = 0;
    mDataLength = length > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<SInt32>(length);
    // New data starts from its beginning; an offset from an earlier search is dropped.
    mOffset = 0;
}

long BoyerMoore::Search()
{
    PrepareSearchData();
    long m = mPatternLength;
    if (mData == NULL || mOffset < 0 || mOffset > mDataLength)
        return -1;
    long n = static_cast<long>(mDataLength) - mOffset;
    // An empty pattern matches nothing. An offset right at the end leaves n at 0 and also gives
    // -1.
    if (m == 0 || m > n)
        return -1;
    long i = m - 1;
    long j = m - 1;
    for (;;) {
        if (mCursor[i] == mPattern[j]) {
            if (j == 0) {
                CleanupSearchData();
                return i;
            }
            --i;
            --j;
            continue;
        }
        long t = mSkipTable[mCursor[i]];
        // The shift of m - j moves the pattern on by one place, so the search advances even when
        // the table value is smaller. For "abc" in "xxabc", i = 2 meets 'a' against 'c': the table
        // gives 2, m - j gives 1, so i becomes 4, and the match runs back to position 2.
        i += t > m - j ? t : m - j;
        if (i >= n)
            return -1;
        j = m - 1;
    }
}

long BoyerMoore::Search(long offset, char const* pattern, short length)
{
    if (pattern != NULL)
        SetSearchString(pattern, length);
    // A negative offset becomes -1, which Search answers with -1. A NULL pattern keeps the
    // previous one.
    mOffset = offset < 0 ? -1 : (offset > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<SInt32>(offset));
    return Search();
}

long BoyerMoore::Search(long offset, unsigned char* pattern)
{
    mOffset = offset < 0 ? -1 : (offset > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<SInt32>(offset));
    if (pattern != NULL)
        SetSearchString(pattern);
    return Search();
}

void BoyerMoore::SetCaseSensitve(bool caseSensitive)
{
    mCaseInsensitive = !caseSensitive;
}

bool BoyerMoore::GetCaseSensitive()
{
    return !mCaseInsensitive;
}

short BoyerMoore::GetSearchStringLength()
{
    return mPatternLength;
}

void BoyerMoore::PrepareSearchData()
{
    mCursor = mData != NULL && mOffset >= 0 && mOffset <= mDataLength ? mData + mOffset : NULL;
}

void BoyerMoore::CleanupSearchData()
{
}

void BoyerMoore::BuildSkipTable()
{
    long m = mPatternLength;
    // Skip values are one byte each; a 256-byte pattern stores 0 for absent
    // bytes, which only shortens the shift (the search still advances by
    // m - j at least).
    std::memset(mSkipTable, static_cast<int>(m & 0xFF), sizeof(mSkipTable));
    for (long i = 0; i < m; ++i)
        mSkipTable[mPattern[i]] = static_cast<UInt8>(m - 1 - i);
}
