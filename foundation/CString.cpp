/*
 * Holds text either in the object's inline buffer or in a heap block, with mText pointing at
 * whichever is in use, or NULL for no text. Most changes go through Compose, which joins up to
 * three pieces and swaps the result in; Assign, AssignAnyBytes, operator+ and Insert build on it.
 * AssignShortBytes is a quicker route for short texts, and Remove edits in place. Every path must
 * keep mLength equal to the bytes before the closing NUL and must free a heap block only once.
 */
#include "CString.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Whether any byte of the word is NUL.
template <typename Word>
inline bool HasNul(Word w)
{
    // The division yields 0x01 in every byte. Subtracting it sets the top bit of a zero byte, and
    // ~w discards bytes whose top bit was already set. For 0x41004141 the result is 0x00800000, so
    // a NUL is present.
    Word const ones = (Word)(~(Word)0 / 0xFF);
    return ((w - ones) & ~w & (Word)(ones << 7)) != 0;
}

} // namespace

CString::CString()
    : mText(NULL), mLength(0)
{
}

CString::CString(char const* text)
    : mText(NULL), mLength(0)
{
    Assign(text, false);
}

CString::CString(CString const& other)
    : mText(NULL), mLength(0)
{
    // Copies the text, never the pointer: an inline mText points into the other object.
    Assign(other.mText, false);
}

CString::CString(__CFString const* text)
    : mText(NULL), mLength(0)
{
    AssignConverted(text, CFStringGetSystemEncoding(), false);
}

void CString::ReleaseHeap()
{
    // mInline is part of the object and must not reach free(). mText is left as it was, so the
    // caller has to set it next.
    if (mText != NULL && mText != mInline)
        std::free(mText);
}

// The new text is put together in a fresh buffer (or on the stack, for an
// inline one) before the old goes, so the pieces may point into it.
bool CString::Compose(char const* first, size_t firstLength, char const* second, size_t secondLength,
                      char const* third, size_t thirdLength)
{
    size_t length = firstLength + secondLength + thirdLength;
    // A short text goes straight into the inline buffer unless the current
    // text lives there: then a piece may point into it.
    char local[kInlineSize];
    // The limit leaves room for the NUL: 19 bytes fit the 20-byte inline buffer, 20 bytes go to
    // the heap.
    char* target = length < kInlineSize ? (mText == mInline ? local : mInline)
                                        : static_cast<char*>(std::malloc(length + 1));
    if (target == NULL)
        return false;
    if (firstLength > 0)
        std::memcpy(target, first, firstLength);
    if (secondLength > 0)
        std::memcpy(target + firstLength, second, secondLength);
    if (thirdLength > 0)
        std::memcpy(target + firstLength + secondLength, third, thirdLength);
    target[length] = '\0';
    if (target == local) {
        std::memcpy(mInline, local, length + 1);
        target = mInline;
    }
    // Runs while mText still names the old buffer; after the next line the old block would be
    // lost.
    ReleaseHeap();
    mText = target;
    mLength = static_cast<UInt32>(length);
    return true;
}

void CString::Assign(char const* text, bool emptyOnNull)
{
    // Assigning the string's own text changes nothing, so the copy is skipped.
    if (text != NULL && text == mText)
        return;
    if (text != NULL || emptyOnNull) {
        if (Compose(text != NULL ? text : "", text != NULL ? std::strlen(text) : 0))
            return;
    }
    // No text, or no memory for it.
    ReleaseHeap();
    mText = NULL;
    mLength = 0;
}

void CString::AssignConverted(__CFString const* text, CFStringEncoding encoding, bool emptyOnFailure)
{
    char* converted = NULL;
    if (text != NULL) {
        CFIndex characters = CFStringGetLength(text);
        CFRange all = CFRangeMake(0, characters);
        CFIndex needed = 0;
        // A first pass without a buffer only measures the bytes. With a loss byte of 0 the
        // conversion stops at a character the encoding lacks, so done falls short of characters
        // and the conversion counts as failed.
        CFIndex done = CFStringGetBytes(text, all, encoding, 0, false, NULL, 0, &needed);
        if (done == characters && needed >= 0) {
            converted = static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1));
            if (converted != NULL) {
                CFIndex used = 0;
                done = CFStringGetBytes(text, all, encoding, 0, false,
                                        reinterpret_cast<UInt8*>(converted), needed, &used);
                if (done != characters || used > needed) {
                    std::free(converted);
                    converted = NULL;
                } else {
                    converted[used] = '\0';
                }
            }
        }
    }
    if (converted != NULL) {
        // Measured anew because a NUL among the converted bytes ends the text early, and mLength
        // must agree with that.
        size_t length = std::strlen(converted);
        if (length >= kInlineSize) {
            ReleaseHeap();
            // A long text keeps the converted block as its own, which saves a second copy. A short
            // one is copied inline below and the block is freed.
            mText = converted;
            mLength = static_cast<UInt32>(length);
            return;
        }
        bool stored = Compose(converted, length);
        std::free(converted);
        if (stored)
            return;
    } else if (emptyOnFailure && Compose("", 0)) {
        return;
    }
    ReleaseHeap();
    mText = NULL;
    mLength = 0;
}

CString& CString::operator=(char const* text)
{
    Assign(text, false);
    return *this;
}

CString& CString::operator=(CString const& other)
{
    if (this != &other)
        Assign(other.mText, false);
    return *this;
}

CString& CString::operator=(__CFString const* text)
{
    // The application text encoding, as the platform answers it.
    AssignConverted(text, NUVGetApplicationEncoding(), true);
    return *this;
}

// Short texts (the keywords and names of a saved state) are loaded in a few
// words, checked for a NUL in them and stored; every load comes before the
// first store, so the bytes may lie inside the current text.
inline bool CString::AssignShortBytes(char const* bytes, size_t size)
{
    static_assert(kInlineSize <= 24, "three words hold an inline text");
    if (size == 0 || size >= kInlineSize || (mText != NULL && mText != mInline))
        return false;
    if (size >= 8) {
        uint64_t first, middle, last;
        std::memcpy(&first, bytes, 8);
        // Up to 16 bytes, the first and last words cover everything and may overlap: 10 bytes are
        // loaded as 0-7 and 2-9. From 17 bytes on a middle word is needed: 19 bytes use 0-7, 8-15
        // and 11-18.
        std::memcpy(&middle, bytes + (size > 16 ? 8 : 0), 8);
        std::memcpy(&last, bytes + size - 8, 8);
        if (HasNul(first) || HasNul(middle) || HasNul(last))
            return false;
        std::memcpy(mInline, &first, 8);
        std::memcpy(mInline + (size > 16 ? 8 : 0), &middle, 8);
        std::memcpy(mInline + size - 8, &last, 8);
    } else if (size >= 4) {
        uint32_t first, last;
        std::memcpy(&first, bytes, 4);
        std::memcpy(&last, bytes + size - 4, 4);
        if (HasNul(first) || HasNul(last))
            return false;
        std::memcpy(mInline, &first, 4);
        std::memcpy(mInline + size - 4, &last, 4);
    } else {
        // These three positions cover 1 to 3 bytes: size 1 reads index 0 three times, size 2 reads
        // 0, 1, 1 and size 3 reads 0, 1, 2.
        char const a = bytes[0], b = bytes[size / 2], c = bytes[size - 1];
        if (a == 0 || b == 0 || c == 0)
            return false;
        mInline[0] = a;
        mInline[size / 2] = b;
        mInline[size - 1] = c;
    }
    mInline[size] = '\0';
    mText = mInline;
    mLength = static_cast<UInt32>(size);
    return true;
}

void CString::AssignBytes(char const* bytes, unsigned long size)
{
    if (bytes != NULL && AssignShortBytes(bytes, static_cast<size_t>(size)))
        return;
    // Reached also when the short route met a NUL; it has stored nothing by then, so the bytes are
    // still intact.
    AssignAnyBytes(bytes, size);
}

__attribute__((noinline)) void CString::AssignAnyBytes(char const* bytes, unsigned long size)
{
    if (bytes == NULL) {
        Assign(NULL, false);
        return;
    }
    // The search is bounded by size, as the bytes need not be terminated.
    char const* end = static_cast<char const*>(std::memchr(bytes, '\0', size));
    size_t length = end != NULL ? static_cast<size_t>(end - bytes) : size;
    // The bytes may lie inside the current text; Compose copies before it frees.
    if (Compose(bytes, length))
        return;
    ReleaseHeap();
    mText = NULL;
    mLength = 0;
}

CString& CString::operator+(char const* text)
{
    size_t added = text != NULL ? std::strlen(text) : 0;
    if (added == 0)
        return *this;
    // When memory runs out, the text stays as it was and nothing is appended.
    Compose(mText, mLength, text, added);
    return *this;
}

bool CString::Empty() const
{
    return mText == NULL || mText[0] == '\0';
}

bool CString::operator==(CString const& other) const
{
    return *this == other.mText;
}

bool CString::operator==(char const* text) const
{
    // No text and an empty text compare equal, since both sides read NULL as "".
    char const* mine = mText != NULL ? mText : "";
    char const* theirs = text != NULL ? text : "";
    return std::strcmp(mine, theirs) == 0;
}

bool CString::Contains(char const* text)
{
    if (mText == NULL || text == NULL)
        return false;
    size_t needle = std::strlen(text);
    // Besides ending early, this keeps the comparison within the text. An empty needle passes and
    // is found at once in any text that is not NULL.
    if (needle > mLength)
        return false;
    for (size_t start = 0; start + needle <= mLength; ++start) {
        size_t i = 0;
        while (i < needle &&
               std::tolower(static_cast<unsigned char>(mText[start + i])) ==
                   std::tolower(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == needle)
            return true;
    }
    return false;
}

void CString::Remove(char* position, unsigned long count)
{
    if (mText == NULL || position < mText || position > mText + mLength)
        return;
    size_t from = static_cast<size_t>(position - mText);
    size_t rest = mLength - from;
    if (count > rest)
        count = rest;
    // The extra byte moves the closing NUL too. Removing 3 bytes at index 2 of "abcdef" moves "f"
    // and the NUL, leaving "abf" with length 3.
    std::memmove(position, position + count, rest - count + 1);
    mLength = static_cast<UInt32>(mLength - count);
}

void CString::Insert(char* position, char* text)
{
    if (mText == NULL || text == NULL || text[0] == '\0' || position < mText ||
        position > mText + mLength)
        return;
    size_t before = static_cast<size_t>(position - mText);
    // The text is rebuilt as head, new text and tail. This may move it to another buffer, so
    // position is not to be used afterwards.
    Compose(mText, before, text, std::strlen(text), mText + before, mLength - before);
}

void CString::Replace(CString const& what, CString const& with)
{
    if (mText == NULL || what.Empty())
        return;
    char* found = std::strstr(mText, what.mText);
    if (found == NULL)
        return;
    // Either argument may be this string, which the removal changes.
    CString replacement(with);
    // Only the first occurrence is replaced. Remove works in place, so found still points into the
    // buffer when Insert takes it.
    Remove(found, what.mLength);
    if (!replacement.Empty())
        Insert(found, replacement.mText);
}
