// CFString: UTF-16 storage, creation, access, comparison and mutation.
#include "cf/CFInternal.h"
#include "cf/CFStringEncodings.h"

#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFData.h>
#include <NUVAddressSanitizer.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <mutex>

namespace {

// Both defaults stay MacRoman until the setters below store another value. The setters store what
// they are given without checking it against the known encodings. The atomics make a concurrent
// read see either the old or the new value.
std::atomic<CFStringEncoding> gSystemEncoding(kCFStringEncodingMacRoman);
std::atomic<CFStringEncoding> gApplicationEncoding(kCFStringEncodingMacRoman);

// Gives NULL for a NULL reference and for a CF object of another type, so the functions built on
// it treat a wrong type like a missing string. The const_cast is for access to the members;
// whether the text may be changed is decided by AsMutable.
__CFString* AsString(CFStringRef s)
{
    return NUVCFIsType(s, kNUVCFTypeIDString) ? const_cast<__CFString*>(s) : NULL;
}

// The gate of the mutating functions: an immutable string yields NULL here and they return without
// touching it. That matters because immutable strings are shared by CFStringCreateCopy and by the
// constant table.
__CFString* AsMutable(CFMutableStringRef s)
{
    __CFString* str = AsString(s);
    return str && str->mMutable ? str : NULL;
}

// Copies the text in both cases. The two kinds fail differently: an immutable string that cannot
// be allocated comes back as NULL, while NewMutable throws std::bad_alloc. Callers that go on to
// use an immutable result have to test it.
__CFString* NewString(std::u16string_view chars, bool isMutable)
{
    if (isMutable)
        return __CFString::NewMutable(std::u16string(chars));
    return __CFString::NewImmutable(chars);
}

// Encodings in which an ASCII text is its own bytes, one per character.
bool ASCIIIsItself(CFStringEncoding encoding)
{
    // Decides when the stored C string of an ASCII text can be handed out or copied as it is.
    // UTF-16 and UTF-32 fall to the default, since they use more than one byte for an ASCII
    // character.
    switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingASCII:
    case kCFStringEncodingUTF8:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingISOLatin2:
    case kCFStringEncodingISOLatin5:
    case kCFStringEncodingWindowsLatin1:
        return true;
    default:
        return false;
    }
}

bool RangeValid(CFRange r, size_t len)
{
    // The length is compared with what is left after the location, not added to it, so huge values
    // cannot overflow. With len 5, {3, 2} passes because 2 <= 5 - 3, {3, 3} fails, and the empty
    // range {5, 0} at the very end is valid.
    return r.location >= 0 && r.length >= 0 && (size_t)r.location <= len && (size_t)r.length <= len - (size_t)r.location;
}

// Maps one UTF-16 unit to one unit by fixed offsets, without a locale. The text length therefore
// never changes, which lets CFStringLowercase work in place and MatchAt compare unit by unit.
// Units outside the handled ranges, surrogates included, come back unchanged.
char16_t FoldCase(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Latin-1 capitals lie 32 below their small letters, as in 0xC4 to 0xE4. 0xD7 is the
    // multiplication sign in the middle of that run and has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    // The small partner of this letter lies in Latin-1, outside its own block, so it has to be
    // caught before the pair rule below.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A: mostly pairs of upper (even) and lower (odd) ...
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c + 1 : c;  // ... except these runs, upper odd.
        // These have no partner next to them. They must be sorted out before the parity rule,
        // which would otherwise turn 0x130 into the unrelated 0x131.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return (c & 1) ? c : c + 1;
    }
    // Greek capitals. 0x3A2 is an unassigned gap; adding 32 to it would produce the final sigma
    // 0x3C2.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // The second Cyrillic run has its small letters 80 further on: 0x401 becomes 0x451, while
    // 0x410 in the run above becomes 0x430.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

// The inverse of FoldCase for the pairs it knows, again one unit to one unit. A letter whose
// capital form would need two units, such as 0xDF, is left alone.
char16_t UpperCase(char16_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    // The one small Latin-1 letter here whose capital is outside Latin-1; subtracting 32 would
    // give 0xDF, a different letter.
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // In these runs the capital is the odd code, so an even code steps down by one: 0x13A
        // becomes 0x139. In the rest of the block the small letter is odd: 0x101 becomes 0x100.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c : c - 1;
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return (c & 1) ? c - 1 : c;
    }
    // The final sigma 0x3C2 is left as it is, because 32 below it lies the unassigned 0x3A2.
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2)
        return c - 32;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }

// Returns -1, 0 or 1 from the first difference. Order is by UTF-16 unit value, not by any
// language's collation, and when one text is a prefix of the other the shorter one sorts first.
int CompareChars(const char16_t* a, size_t na, const char16_t* b, size_t nb, CFStringCompareFlags flags)
{
    bool fold = flags & kCFCompareCaseInsensitive;
    bool numeric = flags & kCFCompareNumerically;
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
        // A digit run is compared by value only when both sides stand at a digit; a digit against
        // anything else is compared as a plain unit.
        if (numeric && IsDigit(a[i]) && IsDigit(b[j])) {
            // Leading zeros are skipped so that they do not count, which makes "007" and "7"
            // equal. A run of zeros only ends up with no significant digits.
            size_t si = i, sj = j;
            while (si < na && a[si] == '0') si++;
            while (sj < nb && b[sj] == '0') sj++;
            size_t ei = si, ej = sj;
            while (ei < na && IsDigit(a[ei])) ei++;
            while (ej < nb && IsDigit(b[ej])) ej++;
            // Without leading zeros, the run with more digits is the larger number. "a2" against
            // "a10" has 1 digit against 2 and gives -1, where a plain comparison would put '2'
            // after '1'. No number is ever built, so runs of any length work.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (size_t k = 0; k < ei - si; k++) {
                if (a[si + k] != b[sj + k])
                    return a[si + k] < b[sj + k] ? -1 : 1;
            }
            // The values were equal, so both sides jump past their runs. The two indexes may
            // differ from here on, as after "007" and "7", which is why each text has its own.
            i = ei;
            j = ej;
            continue;
        }
        char16_t ca = fold ? FoldCase(a[i]) : a[i];
        char16_t cb = fold ? FoldCase(b[j]) : b[j];
        if (ca != cb)
            return ca < cb ? -1 : 1;
        i++;
        j++;
    }
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return 0;
}

// Tells whether f stands in s at pos. Folding is tried only for units that differ, so an exact
// match costs no case mapping.
bool MatchAt(std::u16string_view s, size_t pos, std::u16string_view f, bool fold)
{
    if (pos + f.size() > s.size())
        return false;
    for (size_t k = 0; k < f.size(); k++) {
        char16_t a = s[pos + k], b = f[k];
        if (a != b && (!fold || FoldCase(a) != FoldCase(b)))
            return false;
    }
    return true;
}

// The search behind the find functions. A match must lie wholly inside the range. An empty search
// text, an invalid range or a range shorter than the text gives false, and *result is written only
// when something is found.
bool FindIn(std::u16string_view s, std::u16string_view f, CFRange range, CFStringCompareFlags opts, CFRange* result)
{
    if (f.empty() || !RangeValid(range, s.size()) || (size_t)range.length < f.size())
        return false;
    bool fold = opts & kCFCompareCaseInsensitive;
    size_t first = range.location;
    // The last position at which f still fits. In "abcabc" with range {0, 6} and "abc" it is 0 + 6
    // - 3 = 3. The size test above keeps the subtraction from wrapping.
    size_t last = range.location + range.length - f.size();
    if (opts & kCFCompareBackwards) {
        size_t pos = last;
        for (;;) {
            if (MatchAt(s, pos, f, fold)) {
                if (result) *result = CFRangeMake(pos, f.size());
                return true;
            }
            // An anchored backward search tries only the end of the range. Testing for the first
            // position before the decrement also keeps the unsigned pos from wrapping below 0.
            if ((opts & kCFCompareAnchored) || pos == first)
                return false;
            pos--;
        }
    }
    for (size_t pos = first; pos <= last; pos++) {
        if (MatchAt(s, pos, f, fold)) {
            if (result) *result = CFRangeMake(pos, f.size());
            return true;
        }
        // An anchored forward search gives up after the first position.
        if (opts & kCFCompareAnchored)
            return false;
    }
    return false;
}

// Goes beyond ASCII: the no-break space, the line and paragraph separators, the ideographic space
// and the run 0x2000 to 0x200B count too. Used for trimming and for skipping the blanks before a
// number.
bool IsWhitespace(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xA0 || c == 0x2028 ||
           c == 0x2029 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

// Turns encoded bytes into a new string that the caller owns, or NULL when they cannot be decoded.
// An immutable string is decoded in place when NUVDecodeBound supplies a size to allocate;
// otherwise the text goes through a temporary and is copied by NewString.
CFStringRef CreateFromBytes(const UInt8* bytes, size_t n, CFStringEncoding enc, bool external, bool isMutable)
{
    size_t bound = 0;
    if (isMutable || !NUVDecodeBound(n, enc, bound)) {
        std::u16string chars;
        if (!NUVDecodeBytes(bytes, n, enc, external, chars))
            return NULL;
        return NewString(chars, isMutable);
    }
    // Decoded straight into the string's own block.
    __CFString* s = __CFString::NewImmutable(bound);
    if (s == NULL)
        return NULL;
    size_t produced = 0;
    if (!NUVDecodeBytesTo(bytes, n, enc, external, s->Text(), produced)) {
        // The string was made as immutable, so its destructor has nothing to tear down and the
        // delete just gives the block back, possibly to the cache.
        delete s;
        return NULL;
    }
    // Until Finish runs the string has no valid length or C string, so it must not leave this
    // function earlier. The block may be larger than the text, since bound is only an upper limit
    // for produced.
    s->Finish(produced);
    return s;
}

} // namespace

// ---- object behaviour ----

namespace {

// Documents are built and dropped again and again on the same thread (every
// print dialog rebuilds one, with some seventy names), so each thread keeps a
// few freed blocks of short immutable strings for the next strings it makes.
// Each block is still a heap block of its own: a string may be released on
// any thread, and its block then serves that thread. Under the address
// sanitizer nothing is kept: the next string of the same size would take
// the block back, and a use after release would read that string's text
// unreported.
struct StringBlockCache {
    // Size class k holds strings of up to 8k units (k from 0).
    enum { kClasses = 5, kUnitsPerClass = 8, kPerClass = 48 };
    // One stack per size class: the block freed last is used first. With 5 classes of 48 entries a
    // thread holds at most 240 blocks.
    void* mBlocks[kClasses][kPerClass];
    int mCount[kClasses];
    bool mDrainArmed;
    bool mClosed;
};

// Plain data, so that it is usable for the whole life of its thread, before
// and after the drain below has run.
thread_local StringBlockCache gStringBlocks;

// The block of a string starts with its size class, before the object.
const size_t kBlockHeader = 16;
const unsigned kNoSizeClass = ~0u;

// Whether freed blocks are kept at all.
const bool kKeepBlocks = !NUV_ADDRESS_SANITIZER;

// Gives the cached blocks back to the heap when the thread ends; blocks
// freed after that go straight to the heap.
struct StringBlockDrain {
    ~StringBlockDrain()
    {
        // The cache has no destructor of its own, so it can still be used here and by strings
        // released later during thread end. Closing it first makes operator delete pass those
        // later blocks to the heap.
        StringBlockCache& cache = gStringBlocks;
        cache.mClosed = true;
        for (unsigned k = 0; k < StringBlockCache::kClasses; k++) {
            while (cache.mCount[k] > 0)
                ::operator delete(cache.mBlocks[k][--cache.mCount[k]]);
        }
    }
};

// Constructed on a thread only when operator delete first keeps a block there; a thread that never
// caches anything has nothing to drain.
thread_local StringBlockDrain gStringBlockDrain;

} // namespace

// Returns room for an object of the given size, or NULL when memory runs out. A cached block is
// taken without looking at bytes, so every caller naming a size class must ask for that class's
// full size, as NewImmutable does by rounding up.
void* __CFString::AllocateBlock(size_t bytes, unsigned sizeClass)
{
    void* block = NULL;
    if (kKeepBlocks && sizeClass != kNoSizeClass) {
        StringBlockCache& cache = gStringBlocks;
        if (cache.mCount[sizeClass] > 0)
            block = cache.mBlocks[sizeClass][--cache.mCount[sizeClass]];
    }
    // Only a new block needs its class written. A cached one still carries the class it was made
    // with, because the header lies outside the memory of the object.
    if (block == NULL) {
        if (bytes > SIZE_MAX - kBlockHeader)
            return NULL;
        block = ::operator new(kBlockHeader + bytes, std::nothrow);
        if (block == NULL)
            return NULL;
        *static_cast<unsigned*>(block) = sizeClass;
    }
    // The header takes 16 bytes although the class needs fewer, so that the object keeps the
    // 16-byte alignment of the block.
    return static_cast<char*>(block) + kBlockHeader;
}

// Runs after the destructor. As CFObject's destructor is virtual, deleting a string through a
// CFObject pointer ends up here as well, which is required: the pointer is 16 bytes inside the
// heap block and the global delete must not get it.
void __CFString::operator delete(void* object)
{
    if (object == NULL)
        return;
    void* block = static_cast<char*>(object) - kBlockHeader;
    unsigned const sizeClass = *static_cast<unsigned*>(block);
    // Mutable strings and long immutable ones carry kNoSizeClass and skip the cache. A full class,
    // or a thread whose drain has run, also sends the block to the heap.
    if (kKeepBlocks && sizeClass != kNoSizeClass) {
        StringBlockCache& cache = gStringBlocks;
        if (!cache.mClosed && cache.mCount[sizeClass] < StringBlockCache::kPerClass) {
            if (!cache.mDrainArmed) {
                // The first use on this thread sets up the drain at thread end.
                cache.mDrainArmed = true;
                (void)&gStringBlockDrain;
            }
            cache.mBlocks[sizeClass][cache.mCount[sizeClass]++] = block;
            return;
        }
    }
    ::operator delete(block);
}

// Makes an immutable string whose units are not yet filled in. The caller writes up to capacity
// units to Text() and then sets the length and the C string, as CreateFromBytes does through
// Finish. NULL means that the size would overflow or memory ran out.
__CFString* __CFString::NewImmutable(size_t capacity)
{
    // The object, then the units, then room for the C string and its NUL.
    if (capacity > (SIZE_MAX - sizeof(__CFString) - kBlockHeader - 1) / (sizeof(char16_t) + 1))
        return NULL;
    unsigned sizeClass = kNoSizeClass;
    size_t const classes = StringBlockCache::kClasses;
    size_t const unitsPerClass = StringBlockCache::kUnitsPerClass;
    // Classes 0 to 4 stand for 0, 8, 16, 24 and 32 units, so only strings of up to 32 units are
    // cached. A capacity of 13 gives (13 + 7) / 8 = 2 and is raised to 16; a capacity of 33 keeps
    // its exact size and no class.
    if (capacity <= (classes - 1) * unitsPerClass) {
        // Every block of a class is made for the largest string of it.
        sizeClass = (unsigned)((capacity + unitsPerClass - 1) / unitsPerClass);
        capacity = sizeClass * unitsPerClass;
    }
    void* block = AllocateBlock(sizeof(__CFString) + capacity * sizeof(char16_t) + capacity + 1, sizeClass);
    if (block == NULL)
        return NULL;
    __CFString* s = new (block) __CFString(false);
    // Records the rounded capacity, not the one asked for, since the block was laid out for the
    // rounded one.
    s->mCapacity = capacity;
    return s;
}

namespace {

// Copies `length` units to `to` (unless NULL) and their low bytes to `bytes`
// in one pass without an early exit, so that the compiler may run it in wide
// steps; true when every unit is ASCII other than NUL, that is when the bytes
// are the text's C string.
inline bool CopyUnits(char16_t const* from, size_t length, char16_t* to, char* bytes)
{
    unsigned outside = 0;
    if (to != NULL) {
        for (size_t i = 0; i < length; i++) {
            char16_t const c = from[i];
            to[i] = c;
            bytes[i] = (char)c;
            // Subtracting 1 in 16 bits folds two tests into one: NUL wraps to 0xFFFF and 0x80
            // becomes 0x7F, both outside, while 1 to 0x7F become 0 to 0x7E. The result is
            // collected rather than acted on, to keep the loop free of branches.
            outside |= (unsigned)((uint16_t)(c - 1) >= 0x7F);
        }
    } else {
        for (size_t i = 0; i < length; i++) {
            char16_t const c = from[i];
            bytes[i] = (char)c;
            outside |= (unsigned)((uint16_t)(c - 1) >= 0x7F);
        }
    }
    return outside == 0;
}

} // namespace

// Copies the units and builds the C string in the same pass. A text with a NUL or a non-ASCII unit
// still gets bytes written, but mHasCStr stays false and they are not used.
__CFString* __CFString::NewImmutable(std::u16string_view chars)
{
    __CFString* s = NewImmutable(chars.size());
    if (s == NULL)
        return NULL;
    size_t const length = chars.size();
    char* cstr = s->CStr();
    s->mLength = length;
    s->mHasCStr = CopyUnits(chars.data(), length, s->Text(), cstr);
    cstr[length] = 0;
    return s;
}

// A mutable string keeps its text in a std::u16string built inside the block, so edits can grow it
// without moving the object and references to it stay valid.
__CFString* __CFString::NewMutable(std::u16string&& chars)
{
    void* block = AllocateBlock(sizeof(__CFString) + sizeof(std::u16string), kNoSizeClass);
    if (block == NULL)
        throw std::bad_alloc();
    __CFString* s = new (block) __CFString(true);
    new (&s->MutableText()) std::u16string(std::move(chars));
    return s;
}

__CFString::~__CFString()
{
    // The text was created by placement new in NewMutable, so it has to be destroyed by hand. An
    // immutable string keeps its units in the block itself and has no such member to destroy.
    if (mMutable)
        MutableText().~basic_string();
}

// Second half of making a string by NewImmutable(capacity): the units are already in place, so
// only the bytes are produced. The length must not exceed the capacity of the block.
void __CFString::Finish(size_t length)
{
    mLength = length;
    char* cstr = CStr();
    mHasCStr = CopyUnits(Text(), length, NULL, cstr);
    cstr[length] = 0;
}

// Casts without a check, so the caller must have made sure that other is a string. Only the units
// count: a mutable and an immutable string with the same text are equal.
Boolean __CFString::Equal(const CFObject* other) const
{
    return Chars() == static_cast<const __CFString*>(other)->Chars();
}

// Runs over the same units that Equal compares, so equal strings hash alike whatever their kind.
// Changing a mutable string changes its hash, so it must not be edited while a hashed collection
// relies on it.
CFHashCode __CFString::Hash() const
{
    CFHashCode h = 14695981039346656037ULL;
    for (char16_t c : Chars()) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string __CFString::Describe() const
{
    return NUVCFStringToUTF8(this);
}

// Borrows the text without copying. The view is good only while the string lives and is not
// changed. NULL and objects of other types give an empty view, which is how most functions below
// come to treat them as an empty string.
std::u16string_view NUVCFStringView(CFStringRef s)
{
    __CFString* str = AsString(s);
    return str ? str->Chars() : std::u16string_view();
}

// The copying counterpart of NUVCFStringView, for callers that change a string while they still
// need the text of another, possibly the same one.
std::u16string NUVCFStringChars(CFStringRef s)
{
    return std::u16string(NUVCFStringView(s));
}

CFStringRef NUVCFStringCreateWithChars(const std::u16string& chars)
{
    return NewString(chars, false);
}

CFMutableStringRef NUVCFStringCreateMutableWithChars(const std::u16string& chars)
{
    return NewString(chars, true);
}

std::string NUVCFStringToUTF8(CFStringRef s)
{
    std::u16string_view c = NUVCFStringView(s);
    std::string out;
    NUVEncodeChars(c.data(), c.size(), kCFStringEncodingUTF8, '?', false, false, 0, &out, NULL);
    return out;
}

CFStringRef NUVCFStringCreateFromUTF8(const std::string& utf8)
{
    return CreateFromBytes((const UInt8*)utf8.data(), utf8.size(), kCFStringEncodingUTF8, false, false);
}

// ---- constants ----

CFStringRef __CFStringMakeConstantString(const char* cStr)
{
    // Never destroyed: constants stay usable from destructors at exit.
    static std::mutex* lock = new std::mutex;
    // Keyed by the bytes of the literal, so equal literals share one object and can be compared by
    // pointer. Callers get no reference of their own.
    static std::map<std::string, __CFString*>* table = new std::map<std::string, __CFString*>;
    if (!cStr)
        return NULL;
    // Held from the lookup to the insertion; otherwise two threads could each create a string for
    // the same literal.
    std::lock_guard<std::mutex> guard(*lock);
    auto it = table->find(cStr);
    if (it != table->end())
        return it->second;
    std::u16string chars;
    size_t n = strlen(cStr);
    if (!NUVDecodeBytes((const UInt8*)cStr, n, kCFStringEncodingUTF8, false, chars)) {
        // Bytes that are not UTF-8 are read as MacRoman instead. The failed attempt may have left
        // some units behind, hence the clear.
        chars.clear();
        NUVDecodeBytes((const UInt8*)cStr, n, kCFStringEncodingMacRoman, false, chars);
    }
    __CFString* s = NewString(chars, false);
    // A failed allocation is not entered in the table, so a later call with the same literal tries
    // again.
    if (s == NULL)
        return NULL;
    s->MakeImmortal();
    (*table)[cStr] = s;
    return s;
}

CFTypeID CFStringGetTypeID(void) { return kNUVCFTypeIDString; }

// ---- encodings ----

CFStringEncoding CFStringGetSystemEncoding(void) { return gSystemEncoding.load(); }
void NUVSetSystemEncoding(CFStringEncoding encoding) { gSystemEncoding.store(encoding); }
void NUVSetApplicationEncoding(CFStringEncoding encoding) { gApplicationEncoding.store(encoding); }
CFStringEncoding NUVGetApplicationEncoding(void) { return gApplicationEncoding.load(); }

// A worst case per UTF-16 unit, not the size of a particular text. UTF-8 needs up to 3 bytes for
// one unit; a surrogate pair needs 4 for two, well within 6. Ten units thus give 30. Encodings not
// listed count one byte per unit.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    if (length < 0)
        return kCFNotFound;
    CFIndex factor;
    switch (encoding) {
    case kCFStringEncodingUTF8: factor = 3; break;
    case kCFStringEncodingUnicode:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingShiftJIS:
    case kCFStringEncodingDOSJapanese:
    case kCFStringEncodingMacJapanese: factor = 2; break;
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE: factor = 4; break;
    default: factor = 1; break;
    }
    // Dividing the limit tests for overflow without multiplying first. A length that is too large
    // gives kCFNotFound, like a negative one.
    if (length > LONG_MAX / factor)
        return kCFNotFound;
    return length * factor;
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) { return NUVIsEncodingKnown(encoding); }

// Groups encodings by script: the Windows, ISO and DOS variants lead to the Mac encoding for the
// same languages, and the Unicode forms to kCFStringEncodingUnicode. Anything else is
// kCFStringEncodingInvalidId.
CFStringEncoding CFStringGetMostCompatibleMacStringEncoding(CFStringEncoding encoding)
{
    switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingWindowsLatin1:
        return kCFStringEncodingMacRoman;
    case kCFStringEncodingMacJapanese:
    case kCFStringEncodingShiftJIS:
    case kCFStringEncodingDOSJapanese:
        return kCFStringEncodingMacJapanese;
    case kCFStringEncodingISOLatin2:
    case kCFStringEncodingMacCentralEurRoman:
        return kCFStringEncodingMacCentralEurRoman;
    case kCFStringEncodingISOLatin5:
    case kCFStringEncodingMacTurkish:
        return kCFStringEncodingMacTurkish;
    case kCFStringEncodingUnicode:
    case kCFStringEncodingUTF8:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
        return kCFStringEncodingUnicode;
    default:
        return kCFStringEncodingInvalidId;
    }
}

namespace {
struct EncodingName {
    CFStringEncoding encoding;
    const char* iana;
    const char* name;
};
// Serves lookups in both directions by linear search, where the first hit wins. An encoding added
// here gets its IANA name and its display name at once.
const EncodingName kEncodingNames[] = {
    { kCFStringEncodingMacRoman, "macintosh", "Western (Mac OS Roman)" },
    { kCFStringEncodingMacJapanese, "x-mac-japanese", "Japanese (Mac OS)" },
    { kCFStringEncodingMacCentralEurRoman, "x-mac-ce", "Central European (Mac OS)" },
    { kCFStringEncodingMacTurkish, "x-mac-turkish", "Turkish (Mac OS)" },
    { kCFStringEncodingWindowsLatin1, "windows-1252", "Western (Windows Latin 1)" },
    { kCFStringEncodingISOLatin1, "iso-8859-1", "Western (ISO Latin 1)" },
    { kCFStringEncodingISOLatin2, "iso-8859-2", "Central European (ISO Latin 2)" },
    { kCFStringEncodingISOLatin5, "iso-8859-9", "Turkish (ISO Latin 5)" },
    { kCFStringEncodingASCII, "us-ascii", "Western (ASCII)" },
    { kCFStringEncodingUTF8, "utf-8", "Unicode (UTF-8)" },
    { kCFStringEncodingUnicode, "utf-16", "Unicode (UTF-16)" },
    { kCFStringEncodingUTF16BE, "utf-16be", "Unicode (UTF-16BE)" },
    { kCFStringEncodingUTF16LE, "utf-16le", "Unicode (UTF-16LE)" },
    { kCFStringEncodingUTF32, "utf-32", "Unicode (UTF-32)" },
    { kCFStringEncodingUTF32BE, "utf-32be", "Unicode (UTF-32BE)" },
    { kCFStringEncodingUTF32LE, "utf-32le", "Unicode (UTF-32LE)" },
    { kCFStringEncodingShiftJIS, "shift_jis", "Japanese (Shift JIS)" },
    { kCFStringEncodingDOSJapanese, "cp932", "Japanese (Windows, DOS)" },
};
} // namespace

// The result comes from the constant table, so the caller must not release it. An encoding without
// an entry gives NULL.
CFStringRef CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding)
{
    for (const EncodingName& e : kEncodingNames) {
        if (e.encoding == encoding)
            return __CFStringMakeConstantString(e.iana);
    }
    return NULL;
}

// Ignores case, so "UTF-8" finds "utf-8". NULL compares as an empty text, matches no name and ends
// as kCFStringEncodingInvalidId.
CFStringEncoding CFStringConvertIANACharSetNameToEncoding(CFStringRef theString)
{
    for (const EncodingName& e : kEncodingNames) {
        if (CFStringCompare(theString, __CFStringMakeConstantString(e.iana), kCFCompareCaseInsensitive) == kCFCompareEqualTo)
            return e.encoding;
    }
    // A second name for the encoding listed as cp932. It is kept out of the table so that the
    // lookup from encoding to name stays unambiguous.
    if (CFStringCompare(theString, __CFStringMakeConstantString("windows-31j"), kCFCompareCaseInsensitive) == kCFCompareEqualTo)
        return kCFStringEncodingDOSJapanese;
    return kCFStringEncodingInvalidId;
}

CFStringRef CFStringGetNameOfEncoding(CFStringEncoding encoding)
{
    for (const EncodingName& e : kEncodingNames) {
        if (e.encoding == encoding)
            return __CFStringMakeConstantString(e.name);
    }
    return NULL;
}

// ASCII when the string already holds its C string, which then needs no conversion; otherwise the
// UTF-16 form in which the text is stored.
CFStringEncoding CFStringGetFastestEncoding(CFStringRef theString)
{
    __CFString* s = AsString(theString);
    return s && s->mHasCStr ? kCFStringEncodingASCII : kCFStringEncodingUnicode;
}

// ---- creation ----

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding)
{
    if (!cStr)
        return NULL;
    return CreateFromBytes((const UInt8*)cStr, strlen(cStr), encoding, false, false);
}

CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding, CFAllocatorRef contentsDeallocator)
{
    CFStringRef s = CFStringCreateWithCString(alloc, cStr, encoding);
    // The bytes are copied, so ownership ends here as the caller asked.
    if (cStr && contentsDeallocator != kCFAllocatorNull)
        free((void*)cStr);
    return s;
}

// NULL bytes are accepted with a count of 0 and make an empty string; a negative count is refused.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding, Boolean isExternalRepresentation)
{
    if (numBytes < 0 || (!bytes && numBytes > 0))
        return NULL;
    return CreateFromBytes(bytes, numBytes, encoding, isExternalRepresentation, false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    if (numChars < 0 || (!chars && numChars > 0))
        return NULL;
    // For an empty text chars may be NULL, so the view is built on an empty literal instead.
    return NewString(std::u16string_view(numChars ? (const char16_t*)chars : u"", numChars), false);
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr, CFStringEncoding encoding)
{
    if (!pStr)
        return NULL;
    // The first byte is the length, 0 to 255, and the text follows it without a terminator.
    return CreateFromBytes(pStr + 1, pStr[0], encoding, false, false);
}

// An immutable string cannot change, so its copy is the same object with one more reference. A
// mutable one is copied as it stands now. Either way the caller owns one reference to release.
CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString)
{
    __CFString* s = AsString(theString);
    if (!s)
        return NULL;
    if (!s->mMutable) {
        CFRetain(s);
        return s;
    }
    return NewString(s->Chars(), false);
}

// The units are copied, so the result does not keep the original string alive. An invalid range
// gives NULL and is not clipped.
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range)
{
    __CFString* s = AsString(str);
    if (!s || !RangeValid(range, s->Chars().size()))
        return NULL;
    return NewString(s->Chars().substr(range.location, range.length), false);
}

CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef, CFDataRef data, CFStringEncoding encoding)
{
    if (!data)
        return NULL;
    return CreateFromBytes(CFDataGetBytePtr(data), CFDataGetLength(data), encoding, true, false);
}

CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef, CFStringRef theString, CFStringEncoding encoding, UInt8 lossByte)
{
    __CFString* s = AsString(theString);
    if (!s)
        return NULL;
    std::u16string_view c = s->Chars();
    std::string bytes;
    size_t done = NUVEncodeChars(c.data(), c.size(), encoding, lossByte, true, false, 0, &bytes, NULL);
    // A smaller count means that the conversion stopped before the end. Nothing is returned then,
    // so the caller never gets a truncated text.
    if (done != c.size())
        return NULL;
    return CFDataCreate(NULL, (const UInt8*)bytes.data(), bytes.size());
}

// n separators give n + 1 parts, empty ones included: "a,,b" split at "," becomes "a", "", "b",
// and "a," ends with an empty part. An empty or NULL separator gives the whole text as the only
// part.
CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef, CFStringRef theString, CFStringRef separatorString)
{
    __CFString* s = AsString(theString);
    if (!s)
        return NULL;
    std::u16string_view text = s->Chars();
    std::u16string_view sep = NUVCFStringView(separatorString);
    CFMutableArrayRef arr = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    size_t start = 0;
    if (!sep.empty()) {
        for (;;) {
            size_t pos = text.find(sep, start);
            if (pos == std::u16string_view::npos)
                break;
            CFStringRef part = NewString(text.substr(start, pos - start), false);
            if (part == NULL) {
                CFRelease(arr);
                return NULL;
            }
            CFArrayAppendValue(arr, part);
            // The array holds its own reference through kCFTypeArrayCallBacks, so the one from
            // creation is dropped here. For the same reason, releasing the array on failure also
            // frees the parts already added.
            CFRelease(part);
            start = pos + sep.size();
        }
    }
    // The rest after the last separator. When the text ends with a separator, start equals its
    // size, which substr still accepts.
    CFStringRef part = NewString(text.substr(start), false);
    if (part == NULL) {
        CFRelease(arr);
        return NULL;
    }
    CFArrayAppendValue(arr, part);
    CFRelease(part);
    return arr;
}

CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef, CFArrayRef theArray, CFStringRef separatorString)
{
    std::u16string out;
    CFIndex n = CFArrayGetCount(theArray);
    for (CFIndex i = 0; i < n; i++) {
        // The separator goes before each element but the first, so there is none at the ends. An
        // element that is not a string adds no text but still gets its separator, and an empty
        // array gives an empty string.
        if (i)
            out += NUVCFStringView(separatorString);
        out += NUVCFStringView((CFStringRef)CFArrayGetValueAtIndex(theArray, i));
    }
    return NewString(out, false);
}

// The maximum length is not used; the text grows as needed.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex)
{
    return NewString(std::u16string_view(), true);
}

// Unlike CFStringCreateCopy, NULL does not give NULL here but an empty mutable string.
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef theString)
{
    return NewString(NUVCFStringView(theString), true);
}

// ---- access ----

CFIndex CFStringGetLength(CFStringRef theString)
{
    return NUVCFStringView(theString).size();
}

// An index out of range gives 0, which looks the same as a NUL unit in the text; callers that care
// must check the length.
UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx)
{
    std::u16string_view c = NUVCFStringView(theString);
    if (idx < 0 || (size_t)idx >= c.size())
        return 0;
    return c[idx];
}

// The buffer must have room for range.length units and gets no terminator. With an invalid range
// it is left untouched, so the caller cannot tell from the call that nothing was copied.
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer)
{
    std::u16string_view c = NUVCFStringView(theString);
    if (!buffer || !RangeValid(range, c.size()))
        return;
    if (range.length)
        memcpy(buffer, c.data() + range.location, range.length * sizeof(UniChar));
}

const UniChar* CFStringGetCharactersPtr(CFStringRef theString)
{
    __CFString* s = AsString(theString);
    // Mutable strings may move their storage; only constants hand it out.
    if (!s || s->mMutable)
        return NULL;
    // No terminator is written after the units, so readers must go by CFStringGetLength. The
    // pointer is good as long as the string is.
    return (const UniChar*)s->Text();
}

// Returns the number of units converted, which can be less than the range when the buffer is full;
// a caller can go on from range.location plus that number. With a NULL buffer nothing is stored
// and no limit applies, so *usedBufLen tells how large a buffer is needed.
CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen)
{
    std::u16string_view c = NUVCFStringView(theString);
    if (!RangeValid(range, c.size())) {
        if (usedBufLen) *usedBufLen = 0;
        return 0;
    }
    std::string bytes;
    size_t used = 0;
    bool limit = buffer != NULL;
    size_t done = NUVEncodeChars(c.data() + range.location, range.length, encoding, lossByte, isExternalRepresentation,
                                 limit, maxBufLen > 0 ? maxBufLen : 0, buffer ? &bytes : NULL, &used);
    if (buffer && !bytes.empty())
        memcpy(buffer, bytes.data(), bytes.size());
    if (usedBufLen)
        *usedBufLen = used;
    return done;
}

// All or nothing: when the text does not fit or cannot be converted, the buffer holds an empty C
// string and the result is false.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (!buffer || bufferSize <= 0)
        return false;
    __CFString* s = AsString(theString);
    if (!s) {
        buffer[0] = 0;
        return false;
    }
    if (s->mHasCStr && ASCIIIsItself(encoding)) {
        // Its C string is already these bytes.
        if (s->mLength > (size_t)bufferSize - 1) {
            buffer[0] = 0;
            return false;
        }
        memcpy(buffer, s->CStr(), s->mLength + 1);
        return true;
    }
    std::u16string_view c = s->Chars();
    std::string bytes;
    size_t done = NUVEncodeChars(c.data(), c.size(), encoding, 0, false, true, bufferSize - 1, &bytes, NULL);
    if (done != c.size()) {
        buffer[0] = 0;
        return false;
    }
    memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 0;
    return true;
}

// Hands out the stored bytes without a copy, valid while the string lives. NULL is an ordinary
// answer, for a mutable string, a non-ASCII text or a wide encoding, and callers then fall back on
// CFStringGetCString.
const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding)
{
    __CFString* s = AsString(theString);
    if (!s || s->mMutable || !s->mHasCStr || !ASCIIIsItself(encoding))
        return NULL;
    return s->CStr();
}

Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (!buffer || bufferSize <= 0)
        return false;
    // Set before anything can fail, so every later false leaves a valid empty Pascal string.
    buffer[0] = 0;
    __CFString* s = AsString(theString);
    if (!s)
        return false;
    // The length has to fit its single byte, so even a large buffer takes at most 255 bytes of
    // text. A bufferSize of 1 leaves room for the empty string only.
    size_t room = std::min<CFIndex>(bufferSize - 1, 255);
    std::u16string_view c = s->Chars();
    std::string bytes;
    size_t done = NUVEncodeChars(c.data(), c.size(), encoding, 0, false, true, room, &bytes, NULL);
    if (done != c.size())
        return false;
    buffer[0] = (unsigned char)bytes.size();
    memcpy(buffer + 1, bytes.data(), bytes.size());
    return true;
}

ConstStringPtr CFStringGetPascalStringPtr(CFStringRef, CFStringEncoding)
{
    // No string is stored with a length byte in front, so there is never a pointer to give.
    // Callers have to copy through CFStringGetPascalString.
    return NULL;
}

// Reads blanks, one optional sign and ASCII digits, and ignores what follows: " 42abc" gives 42.
// Without a digit the result is 0, and values outside the range of SInt32 are held at its ends.
SInt32 CFStringGetIntValue(CFStringRef str)
{
    std::u16string_view c = NUVCFStringView(str);
    size_t i = 0;
    while (i < c.size() && IsWhitespace(c[i]))
        i++;
    bool neg = false;
    if (i < c.size() && (c[i] == '-' || c[i] == '+')) {
        neg = c[i] == '-';
        i++;
    }
    long long v = 0;
    bool any = false;
    while (i < c.size() && IsDigit(c[i])) {
        any = true;
        // Stops adding digits once the value is past 2147483648, so the long long cannot overflow
        // however long the run is; it is already beyond the limit and gets clamped below. The
        // bound is INT_MAX + 1 so that "-2147483648" is still read exactly.
        if (v <= (long long)INT_MAX + 1)
            v = v * 10 + (c[i] - '0');
        i++;
    }
    if (!any)
        return 0;
    if (neg)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (SInt32)v;
}

double CFStringGetDoubleValue(CFStringRef str)
{
    std::u16string_view c = NUVCFStringView(str);
    std::string ascii;
    for (char16_t ch : c) {
        // strtod needs a C string, so the text is cut at the first NUL or non-ASCII unit. A number
        // before that point is still read, and strtod gives 0 when there is none.
        if (ch >= 0x80 || ch == 0)
            break;
        ascii.push_back((char)ch);
    }
    return strtod(ascii.c_str(), NULL);
}

CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef string)
{
    // The extra byte is for the NUL that CFStringGetFileSystemRepresentation writes: 5 units give
    // 5 * 3 + 1 = 16.
    return CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
}

Boolean CFStringGetFileSystemRepresentation(CFStringRef string, char* buffer, CFIndex maxBufLen)
{
    return CFStringGetCString(string, buffer, maxBufLen, kCFStringEncodingUTF8);
}

CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef alloc, const char* buffer)
{
    return CFStringCreateWithCString(alloc, buffer, kCFStringEncodingUTF8);
}

// ---- comparing and searching ----

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFStringCompareFlags compareOptions)
{
    std::u16string_view a = NUVCFStringView(theString1);
    return CFStringCompareWithOptions(theString1, theString2, CFRangeMake(0, a.size()), compareOptions);
}

// The range applies to the first string only and is compared with the whole of the second. An
// invalid range is replaced by the whole first string rather than reported.
CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1, CFStringRef theString2, CFRange rangeToCompare, CFStringCompareFlags compareOptions)
{
    std::u16string_view a = NUVCFStringView(theString1);
    std::u16string_view b = NUVCFStringView(theString2);
    if (!RangeValid(rangeToCompare, a.size()))
        rangeToCompare = CFRangeMake(0, a.size());
    int r = CompareChars(a.data() + rangeToCompare.location, rangeToCompare.length, b.data(), b.size(), compareOptions);
    return r < 0 ? kCFCompareLessThan : (r > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFStringCompareFlags compareOptions)
{
    // Preset to not found, because FindIn leaves the result alone when it finds nothing.
    CFRange result = CFRangeMake(kCFNotFound, 0);
    std::u16string_view s = NUVCFStringView(theString);
    FindIn(s, NUVCFStringView(stringToFind), CFRangeMake(0, s.size()), compareOptions, &result);
    return result;
}

Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind, CFRange rangeToSearch, CFStringCompareFlags searchOptions, CFRange* result)
{
    return FindIn(NUVCFStringView(theString), NUVCFStringView(stringToFind), rangeToSearch, searchOptions, result);
}

// Compares exact units, without case folding. An empty or NULL prefix gives false, and the same
// holds for CFStringHasSuffix.
Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix)
{
    std::u16string_view s = NUVCFStringView(theString);
    std::u16string_view p = NUVCFStringView(prefix);
    return !p.empty() && s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix)
{
    std::u16string_view s = NUVCFStringView(theString);
    std::u16string_view p = NUVCFStringView(suffix);
    return !p.empty() && s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// ---- mutation ----

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString)
{
    __CFString* s = AsMutable(theString);
    if (!s)
        return;
    std::u16string add = NUVCFStringChars(appendedString);  // copy: may be the same string
    s->MutableText() += add;
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars, CFIndex numChars)
{
    __CFString* s = AsMutable(theString);
    if (!s || !chars || numChars <= 0)
        return;
    s->MutableText().append((const char16_t*)chars, numChars);
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding)
{
    __CFString* s = AsMutable(theString);
    if (!s || !cStr)
        return;
    std::u16string add;
    // Decoded into a separate text first, so bytes that fail to decode leave the string as it was,
    // with no partial text appended.
    if (NUVDecodeBytes((const UInt8*)cStr, strlen(cStr), encoding, false, add))
        s->MutableText() += add;
}

void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr, CFStringEncoding encoding)
{
    __CFString* s = AsMutable(theString);
    if (!s || !pStr)
        return;
    std::u16string add;
    if (NUVDecodeBytes(pStr + 1, pStr[0], encoding, false, add))
        s->MutableText() += add;
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr)
{
    __CFString* s = AsMutable(str);
    // An index equal to the length is allowed and appends.
    if (!s || idx < 0 || (size_t)idx > s->MutableText().size())
        return;
    // Copied before the edit, since insertedStr may be the string being changed.
    std::u16string add = NUVCFStringChars(insertedStr);
    s->MutableText().insert(idx, add);
}

void CFStringDelete(CFMutableStringRef theString, CFRange range)
{
    __CFString* s = AsMutable(theString);
    if (!s || !RangeValid(range, s->MutableText().size()))
        return;
    s->MutableText().erase(range.location, range.length);
}

void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement)
{
    __CFString* s = AsMutable(theString);
    if (!s || !RangeValid(range, s->MutableText().size()))
        return;
    std::u16string add = NUVCFStringChars(replacement);
    s->MutableText().replace(range.location, range.length, add);
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement)
{
    __CFString* s = AsMutable(theString);
    if (!s)
        return;
    std::u16string add = NUVCFStringChars(replacement);
    s->MutableText() = add;
}

// Collects all matches in the unchanged text first and replaces them afterwards, so replacement
// text is never searched itself. Returns the number of replacements; an empty search text or an
// invalid range changes nothing and gives 0.
CFIndex CFStringFindAndReplace(CFMutableStringRef theString, CFStringRef stringToFind, CFStringRef replacementString,
                               CFRange rangeToSearch, CFStringCompareFlags compareOptions)
{
    __CFString* s = AsMutable(theString);
    if (!s)
        return 0;
    std::u16string f = NUVCFStringChars(stringToFind);
    std::u16string rep = NUVCFStringChars(replacementString);
    if (f.empty() || !RangeValid(rangeToSearch, s->MutableText().size()))
        return 0;
    std::vector<CFRange> found;
    CFIndex pos = rangeToSearch.location;
    CFIndex end = rangeToSearch.location + rangeToSearch.length;
    // The loop moves pos past each match and so needs the leftmost one every time; the backward
    // flag is therefore cleared.
    CFStringCompareFlags fwd = compareOptions & ~(CFStringCompareFlags)kCFCompareBackwards;
    CFRange r;
    while (pos < end && FindIn(s->MutableText(), f, CFRangeMake(pos, end - pos), fwd, &r)) {
        found.push_back(r);
        // Going on behind the match keeps matches from overlapping: "aaa" holds "aa" once. As f is
        // not empty, pos grows each time and the loop ends.
        pos = r.location + r.length;
        if (compareOptions & kCFCompareAnchored)
            break;
    }
    // Working from the last match to the first keeps the remaining positions right. With "aXbX"
    // and "--" for "X", the match at 3 goes first and gives "aXb--"; the one at 1 is still in
    // place and gives "a--b--".
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        s->MutableText().replace(it->location, it->length, rep);
    return found.size();
}

// Removes whole copies of trimString from both ends, as often as they repeat, not single
// characters out of a set: trimming "ab" from "ababcab" leaves "c".
void CFStringTrim(CFMutableStringRef theString, CFStringRef trimString)
{
    __CFString* s = AsMutable(theString);
    std::u16string t = NUVCFStringChars(trimString);
    if (!s || t.empty())
        return;
    size_t start = 0;
    while (start + t.size() <= s->MutableText().size() && s->MutableText().compare(start, t.size(), t) == 0)
        start += t.size();
    size_t end = s->MutableText().size();
    // Measured from start, so the end scan cannot take units the first loop already removed. A
    // text made only of copies ends with end equal to start and becomes empty.
    while (end >= start + t.size() && s->MutableText().compare(end - t.size(), t.size(), t) == 0)
        end -= t.size();
    s->MutableText() = s->MutableText().substr(start, end - start);
}

void CFStringTrimWhitespace(CFMutableStringRef theString)
{
    __CFString* s = AsMutable(theString);
    if (!s)
        return;
    size_t start = 0, end = s->MutableText().size();
    while (start < end && IsWhitespace(s->MutableText()[start]))
        start++;
    // Stops at start, so a text of nothing but blanks becomes empty.
    while (end > start && IsWhitespace(s->MutableText()[end - 1]))
        end--;
    s->MutableText() = s->MutableText().substr(start, end - start);
}

// Changes the units in place through FoldCase, the mapping that case-insensitive comparison uses
// too. The locale argument has no effect, and an immutable string is left alone.
void CFStringLowercase(CFMutableStringRef theString, const void*)
{
    __CFString* s = AsMutable(theString);
    if (s)
        std::transform(s->MutableText().begin(), s->MutableText().end(), s->MutableText().begin(), FoldCase);
}

void CFStringUppercase(CFMutableStringRef theString, const void*)
{
    __CFString* s = AsMutable(theString);
    if (s)
        std::transform(s->MutableText().begin(), s->MutableText().end(), s->MutableText().begin(), UpperCase);
}
