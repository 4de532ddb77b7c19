// CString: an owned, NUL-terminated byte string with its length. A short
// text lives inside the object, a longer one on the heap. The text is plain
// bytes; no encoding is recorded.
#ifndef NUV_FOUNDATION_CSTRING_H
#define NUV_FOUNDATION_CSTRING_H

#include <CoreFoundation/CoreFoundation.h>

class CString {
public:
    CString();
    CString(char const* text);
    CString(CString const& other);
    // The text converted to the system encoding; no text when that fails.
    CString(__CFString const* text);
    // Not virtual: nothing derives from a CString, and lists hold many.
    ~CString()
    {
        if (mText != NULL && mText != mInline)
            ReleaseHeap();
    }

    // A copy of the given text; assigning the string's own text (or a
    // pointer into it) is safe. NULL leaves no buffer.
    CString& operator=(char const* text);
    CString& operator=(CString const& other);
    // The text converted to the application text encoding; "" on failure.
    CString& operator=(__CFString const* text);
    // The text of `size` bytes that need not end with a NUL: the bytes up to
    // the first NUL among them, else all of them. No text when no memory.
    void AssignBytes(char const* bytes, unsigned long size);

    // Appends to this string in place and returns it.
    CString& operator+(char const* text);

    unsigned long Size() const { return mLength; }
    operator char const*() const { return mText; }
    bool Empty() const;

    bool operator==(CString const& other) const;
    bool operator==(char const* text) const;

    // Case-insensitive substring test.
    bool Contains(char const* text);

    // position points into this string's own buffer.
    void Remove(char* position, unsigned long count);
    void Insert(char* position, char* text);
    void Replace(CString const& what, CString const& with);

private:
    // Texts shorter than this need no heap block of their own.
    enum { kInlineSize = 20 };

    void Assign(char const* text, bool emptyOnNull);
    // AssignBytes for 1 to kInlineSize - 1 bytes without a NUL among them,
    // into a string whose text is not on the heap; false (nothing changed)
    // for any other case.
    bool AssignShortBytes(char const* bytes, size_t size);
    // AssignBytes for every other case, out of the short one's way.
    void AssignAnyBytes(char const* bytes, unsigned long size);
    // The text becomes the pieces one after the other; any piece may point
    // into the current text. False, with the text unchanged, when no memory.
    bool Compose(char const* first, size_t firstLength, char const* second = NULL, size_t secondLength = 0,
                 char const* third = NULL, size_t thirdLength = 0);
    // Frees the current text's heap block, if it has one.
    void ReleaseHeap();
    void AssignConverted(__CFString const* text, CFStringEncoding encoding, bool emptyOnFailure);

    char* mText;
    UInt32 mLength;
    char mInline[kInlineSize];
};

#endif
