// Internal layouts of the CF value types, shared by the CF sources.
#ifndef NUV_CF_CFINTERNAL_H
#define NUV_CF_CFINTERNAL_H

#include "cf/CFRuntime.h"

#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFString.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct __CFAllocator : public CFObject {
    constexpr explicit __CFAllocator(const char* name) : CFObject(kNUVCFTypeIDAllocator, true), mName(name) {}
    std::string Describe() const override { return mName; }
    const char* mName;
};

struct __CFString : public CFObject {
    // An immutable string whose text (up to `capacity` UTF-16 units, and the
    // C string of an all-ASCII text) lives in the object's own block, so a
    // string costs one allocation. Fill Text() and call Finish(). NULL when
    // there is no memory for it.
    static __CFString* NewImmutable(size_t capacity);
    static __CFString* NewImmutable(std::u16string_view chars);
    // A mutable string keeps its text object in its own block too.
    static __CFString* NewMutable(std::u16string&& chars);
    // Every string's block is made by AllocateBlock; the common sizes of
    // immutable strings go back to a small cache of the releasing thread.
    static void operator delete(void* object);
    ~__CFString() override;

    Boolean Equal(const CFObject* other) const override;
    CFHashCode Hash() const override;
    std::string Describe() const override;

    std::u16string_view Chars() const
    {
        return mMutable ? std::u16string_view(MutableText()) : std::u16string_view(Text(), mLength);
    }
    // The room of an immutable string made by NewImmutable(capacity).
    char16_t* Text() { return reinterpret_cast<char16_t*>(this + 1); }
    const char16_t* Text() const { return reinterpret_cast<const char16_t*>(this + 1); }
    // For immutable all-ASCII strings: the bytes CFStringGetCStringPtr hands
    // out (NUL-terminated, after the units in the object's block).
    char* CStr() { return reinterpret_cast<char*>(Text() + mCapacity); }
    // The text of a mutable string, which moves as it grows.
    std::u16string& MutableText() { return *reinterpret_cast<std::u16string*>(this + 1); }
    const std::u16string& MutableText() const { return *reinterpret_cast<const std::u16string*>(this + 1); }
    // Sets the length of an immutable string's text and its C string.
    void Finish(size_t length);

    bool mMutable;
    bool mHasCStr;
    // Immutable strings: the units in use and the room for them.
    size_t mLength;
    size_t mCapacity;

private:
    // Room for an object of `bytes` bytes (NULL when no memory), of the
    // given size class of the cache (or none).
    static void* AllocateBlock(size_t bytes, unsigned sizeClass);

    explicit __CFString(bool isMutable)
        : CFObject(kNUVCFTypeIDString), mMutable(isMutable), mHasCStr(false), mLength(0), mCapacity(0) {}
};

struct __CFData : public CFObject {
    __CFData() : CFObject(kNUVCFTypeIDData), mMutable(false), mExternal(NULL), mExternalLength(0), mFreeExternal(false), mInBlock(false) {}
    ~__CFData() override;
    // An immutable data whose bytes (up to `capacity`) live in the object's
    // own block, so that it costs one allocation and its bytes are not
    // cleared before they are written. Fill Room() and set mExternalLength.
    // NULL when there is no memory for it.
    static __CFData* NewInBlock(size_t capacity);
    UInt8* Room() { return reinterpret_cast<UInt8*>(this + 1); }
    // Every data's block comes from the global operator new, sized or not.
    static void operator delete(void* block) { ::operator delete(block); }
    Boolean Equal(const CFObject* other) const override;
    CFHashCode Hash() const override;
    std::string Describe() const override;

    const UInt8* Bytes() const { return mExternal ? mExternal : mBytes.data(); }
    CFIndex Length() const { return mExternal ? mExternalLength : (CFIndex)mBytes.size(); }

    bool mMutable;
    std::vector<UInt8> mBytes;
    // Bytes handed over by CFDataCreateWithBytesNoCopy, or those in the
    // object's block.
    const UInt8* mExternal;
    CFIndex mExternalLength;
    bool mFreeExternal;
    bool mInBlock;
};

struct __CFArray : public CFObject {
    __CFArray() : CFObject(kNUVCFTypeIDArray), mMutable(false) {}
    ~__CFArray() override;
    Boolean Equal(const CFObject* other) const override;
    CFHashCode Hash() const override { return mValues.size(); }
    std::string Describe() const override;

    const void* RetainValue(const void* v) const { return mCallBacks.retain ? mCallBacks.retain(NULL, v) : v; }
    void ReleaseValue(const void* v) const { if (mCallBacks.release) mCallBacks.release(NULL, v); }
    bool ValuesEqual(const void* a, const void* b) const { return a == b || (mCallBacks.equal && mCallBacks.equal(a, b)); }

    bool mMutable;
    CFArrayCallBacks mCallBacks;
    std::vector<const void*> mValues;
};

struct __CFDictionary : public CFObject {
    struct Entry {
        const void* key;
        const void* value;
    };
    __CFDictionary() : CFObject(kNUVCFTypeIDDictionary), mMutable(false) {}
    ~__CFDictionary() override;
    Boolean Equal(const CFObject* other) const override;
    CFHashCode Hash() const override { return mEntries.size(); }
    std::string Describe() const override;

    CFHashCode HashKey(const void* k) const { return mKeyCallBacks.hash ? mKeyCallBacks.hash(k) : (CFHashCode)(uintptr_t)k; }
    bool KeysEqual(const void* a, const void* b) const { return a == b || (mKeyCallBacks.equal && mKeyCallBacks.equal(a, b)); }
    bool ValuesEqual(const void* a, const void* b) const { return a == b || (mValueCallBacks.equal && mValueCallBacks.equal(a, b)); }
    const Entry* Find(const void* key) const;
    void Set(const void* key, const void* value, bool add, bool replace);
    void Remove(const void* key);
    void Clear();

    bool mMutable;
    CFDictionaryKeyCallBacks mKeyCallBacks;
    CFDictionaryValueCallBacks mValueCallBacks;
    std::unordered_multimap<CFHashCode, Entry> mEntries;
};

// The UTF-16 characters of a string (empty for NULL or a non-string), valid
// while the string lives and is not changed.
std::u16string_view NUVCFStringView(CFStringRef s);
// A copy of them.
std::u16string NUVCFStringChars(CFStringRef s);
// A new immutable / mutable string holding the characters.
CFStringRef NUVCFStringCreateWithChars(const std::u16string& chars);
CFMutableStringRef NUVCFStringCreateMutableWithChars(const std::u16string& chars);

#endif
