// CFUUID: sixteen bytes, compared by value; constants are interned.
#include "cf/CFInternal.h"

#include <CoreFoundation/CFUUID.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

// The value is just the bytes in mBytes, zeroed until NewUUID fills them. Equal casts its argument
// without checking the type, so it must only be handed another __CFUUID.
struct __CFUUID : public CFObject {
    __CFUUID() : CFObject(kNUVCFTypeIDUUID) { memset(mBytes, 0, sizeof mBytes); }
    Boolean Equal(const CFObject* other) const override
    {
        return memcmp(mBytes, static_cast<const __CFUUID*>(other)->mBytes, 16) == 0;
    }
    // Uses the bytes from index 8 on as the hash. Equal compares all sixteen bytes, so equal UUIDs
    // hash alike.
    CFHashCode Hash() const override
    {
        CFHashCode h;
        memcpy(&h, mBytes + 8, sizeof h);
        return h;
    }
    std::string Describe() const override
    {
        // 32 hex digits, four hyphens and the terminator need 37 bytes.
        char b[40];
        snprintf(b, sizeof b, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", mBytes[0], mBytes[1],
                 mBytes[2], mBytes[3], mBytes[4], mBytes[5], mBytes[6], mBytes[7], mBytes[8], mBytes[9], mBytes[10],
                 mBytes[11], mBytes[12], mBytes[13], mBytes[14], mBytes[15]);
        return b;
    }
    UInt8 mBytes[16];
};

namespace {

// Every caller passes sixteen readable bytes. The object is new each time; only
// CFUUIDGetConstantUUIDWithBytes shares one.
__CFUUID* NewUUID(const UInt8* bytes)
{
    __CFUUID* u = new __CFUUID;
    memcpy(u->mBytes, bytes, 16);
    return u;
}

// Returns -1 for a non-digit. 'b' gives 1 + 10 = 11.
int HexValue(char16_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

CFTypeID CFUUIDGetTypeID(void) { return kNUVCFTypeIDUUID; }

CFUUIDRef CFUUIDCreate(CFAllocatorRef)
{
    // The generator is shared and not thread-safe, so both draws happen under the lock. Neither
    // object is deleted, which keeps them usable during process exit.
    static std::mutex* lock = new std::mutex;
    static std::mt19937_64* rng = new std::mt19937_64(std::random_device{}());
    UInt8 b[16];
    {
        std::lock_guard<std::mutex> g(*lock);
        UInt64 x = (*rng)(), y = (*rng)();
        memcpy(b, &x, 8);
        memcpy(b + 8, &y, 8);
    }
    // Marks the value as a random, version 4 UUID: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8
    // becomes 0xBF.
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    return NewUUID(b);
}

CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3, UInt8 byte4, UInt8 byte5,
                                UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9, UInt8 byte10, UInt8 byte11, UInt8 byte12,
                                UInt8 byte13, UInt8 byte14, UInt8 byte15)
{
    const UInt8 b[16] = { byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7,
                          byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15 };
    return NewUUID(b);
}

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr)
{
    std::u16string s = NUVCFStringChars(uuidStr);
    // Braces are accepted only as a pair around exactly 36 characters.
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36)
        return NULL;
    UInt8 b[16];
    size_t k = 0;
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-')
                return NULL;
            i++;
            continue;
        }
        // Digit pairs start no later than index 34, so i + 1 stays inside the string. "3F" gives 3
        // << 4 | 15 = 63.
        int hi = HexValue(s[i]), lo = HexValue(s[i + 1]);
        if (hi < 0 || lo < 0 || k >= 16)
            return NULL;
        b[k++] = (UInt8)(hi << 4 | lo);
        i += 2;
    }
    return k == 16 ? NewUUID(b) : NULL;
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes)
{
    return NewUUID(&bytes.byte0);
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid)
{
    if (!NUVCFIsType(uuid, kNUVCFTypeIDUUID))
        return NULL;
    return NUVCFStringCreateFromUTF8(uuid->Describe());
}

// The lock spans lookup and insertion, so two threads asking for the same bytes get the same
// pointer.
CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3, UInt8 byte4,
                                         UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9, UInt8 byte10,
                                         UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14, UInt8 byte15)
{
    static std::mutex* lock = new std::mutex;
    static std::map<std::string, __CFUUID*>* table = new std::map<std::string, __CFUUID*>;
    const UInt8 b[16] = { byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7,
                          byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15 };
    // The explicit length keeps zero bytes in the key.
    std::string key((const char*)b, 16);
    std::lock_guard<std::mutex> g(*lock);
    auto it = table->find(key);
    if (it != table->end())
        return it->second;
    __CFUUID* u = NewUUID(b);
    // The table keeps this pointer for good, so a caller's release must not free it.
    u->MakeImmortal();
    (*table)[key] = u;
    return u;
}

// Anything that is not a UUID yields sixteen zero bytes.
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid)
{
    CFUUIDBytes out;
    memset(&out, 0, sizeof out);
    if (NUVCFIsType(uuid, kNUVCFTypeIDUUID))
        memcpy(&out.byte0, uuid->mBytes, 16);
    return out;
}
