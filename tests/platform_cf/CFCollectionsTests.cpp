// Ownership, arrays, dictionaries, data, numbers, UUIDs and dates.
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Tests the reference counts, containers, byte buffers and scalar objects of Core Foundation
// directly; each test builds its own objects and shares no state with the others. Exact retain
// counts are the evidence for ownership: containers with the CF callbacks take one reference per
// stored value, and a create or copy gives the caller one. CompareStrings is the ordering that the
// array test passes to the sort; it ignores the context pointer and compares without options.
CFComparisonResult CompareStrings(const void* a, const void* b, void*)
{
    return CFStringCompare((CFStringRef)a, (CFStringRef)b, 0);
}

TEST(CFOwnership, CreateCopyRetainCounts)
{
    CFStringRef s = CFStringCreateWithCString(NULL, "owned", kCFStringEncodingASCII);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFStringRef copy = CFStringCreateCopy(NULL, s);  // immutable: the same object
    EXPECT_EQ(copy, s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(copy);

    CFMutableArrayRef a = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(a, s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFArrayRef frozen = CFArrayCreateCopy(NULL, a);
    // One reference for the test, one for a, one for frozen. Removing the value from a takes the
    // count to 2 and releasing frozen takes it to 1, so each container holds a reference of its
    // own.
    EXPECT_EQ(CFGetRetainCount(s), 3);
    CFArrayRemoveValueAtIndex(a, 0);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(frozen);
    EXPECT_EQ(CFGetRetainCount(s), 1);

    CFMutableDictionaryRef d = CFDictionaryCreateMutable(NULL, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(d, CFSTR("k"), s);
    // Setting the same value again under the same key must end with one reference from the
    // dictionary, not two: the new one is taken and the old one given back.
    CFDictionarySetValue(d, CFSTR("k"), s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(d);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(a);
    CFRelease(NULL);  // a no-op here
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);
}

TEST(CFOwnership, CountsAreAtomicAcrossThreads)
{
    CFDataRef d = CFDataCreate(NULL, (const UInt8*)"x", 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        // Each of the 8 threads retains before it releases, and the test's own reference keeps d
        // alive until the join, so the count cannot reach zero meanwhile. A lost update would show
        // as a final count other than 1.
        threads.emplace_back([d] {
            for (int i = 0; i < 10000; i++) {
                CFRetain(d);
                CFRelease(d);
            }
            for (int i = 0; i < 100; i++)
                CFRelease(CFSTR("shared constant"));
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(CFGetRetainCount(d), 1);
    CFRelease(d);
}

TEST(CFArray, ValuesOrderSortAndRawPointers)
{
    CFMutableArrayRef a = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    const char* words[] = { "pear", "apple", "fig", "apple" };
    for (const char* w : words) {
        CFStringRef s = CFStringCreateWithCString(NULL, w, kCFStringEncodingASCII);
        CFArrayAppendValue(a, s);
        CFRelease(s);
    }
    // CFRangeMake takes a start and a length, so 0 and 4 cover all four values. The literal is a
    // different object from the two strings stored at 1 and 3, so these searches go by CFEqual and
    // not by pointer.
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(a, CFRangeMake(0, 4), CFSTR("apple")), 1);
    EXPECT_EQ(CFArrayGetLastIndexOfValue(a, CFRangeMake(0, 4), CFSTR("apple")), 3);
    EXPECT_EQ(CFArrayGetCountOfValue(a, CFRangeMake(0, 4), CFSTR("apple")), 2);
    EXPECT_FALSE(CFArrayContainsValue(a, CFRangeMake(0, 4), CFSTR("kiwi")));
    EXPECT_EQ(CFArrayGetValueAtIndex(a, 4), nullptr);
    CFArraySortValues(a, CFRangeMake(0, 4), CompareStrings, NULL);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(a, 0), CFSTR("apple")));
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(a, 3), CFSTR("pear")));
    CFArrayInsertValueAtIndex(a, 0, CFSTR("first"));
    // After the sort and the insert the order is first, apple, apple, fig, pear; exchanging 0 and
    // 4 puts pear in front.
    CFArrayExchangeValuesAtIndices(a, 0, 4);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(a, 0), CFSTR("pear")));
    CFArrayRef copy = CFArrayCreateCopy(NULL, a);
    EXPECT_TRUE(CFEqual(copy, a));
    CFArrayRemoveAllValues(a);
    EXPECT_EQ(CFArrayGetCount(a), 0);
    EXPECT_EQ(CFArrayGetCount(copy), 5);
    CFRelease(copy);
    CFRelease(a);

    // NULL callbacks: raw pointers, compared by identity.
    int x = 1, y = 1;
    // Both ints hold 1, so only a comparison of addresses can find &y at index 1.
    const void* vals[] = { &x, &y };
    CFArrayRef raw = CFArrayCreate(NULL, vals, 2, NULL);
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(raw, CFRangeMake(0, 2), &y), 1);
    CFRelease(raw);
}

TEST(CFDictionary, KeysValuesAndCallbacks)
{
    // A capacity of 0 sets no limit. These key callbacks copy each key as it is stored, so
    // changing the mutable string afterwards cannot leave the entry under a stale hash.
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(NULL, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFMutableStringRef key = CFStringCreateMutableCopy(NULL, 0, CFSTR("key"));
    CFDictionarySetValue(d, key, CFSTR("v1"));
    CFStringAppend(key, CFSTR("-changed"));  // the dictionary kept a copy
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(d, CFSTR("key")), CFSTR("v1")));
    CFDictionaryAddValue(d, CFSTR("key"), CFSTR("not added"));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(d, CFSTR("key")), CFSTR("v1")));
    CFDictionaryReplaceValue(d, CFSTR("missing"), CFSTR("not added"));
    EXPECT_EQ(CFDictionaryGetCount(d), 1);
    for (int i = 0; i < 200; i++) {
        CFStringRef k = CFStringCreateWithFormat(NULL, NULL, CFSTR("k%d"), i);
        CFNumberRef n = CFNumberCreate(NULL, kCFNumberIntType, &i);
        CFDictionarySetValue(d, k, n);
        CFRelease(k);
        CFRelease(n);
    }
    EXPECT_EQ(CFDictionaryGetCount(d), 201);
    const void* v = NULL;
    ASSERT_TRUE(CFDictionaryGetValueIfPresent(d, CFSTR("k150"), &v));
    int got = 0;
    CFNumberGetValue((CFNumberRef)v, kCFNumberIntType, &got);
    EXPECT_EQ(got, 150);
    EXPECT_FALSE(CFDictionaryGetValueIfPresent(d, CFSTR("k999"), &v));
    CFDictionaryRemoveValue(d, CFSTR("k150"));
    EXPECT_FALSE(CFDictionaryContainsKey(d, CFSTR("k150")));
    std::vector<const void*> keys(CFDictionaryGetCount(d)), values(CFDictionaryGetCount(d));
    CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
    for (size_t i = 0; i < keys.size(); i++)
        EXPECT_EQ(CFDictionaryGetValue(d, keys[i]), values[i]);
    CFDictionaryRef copy = CFDictionaryCreateCopy(NULL, d);
    EXPECT_TRUE(CFEqual(copy, d));
    CFDictionarySetValue(d, CFSTR("k1"), CFSTR("other"));
    EXPECT_FALSE(CFEqual(copy, d));
    CFRelease(copy);
    CFRelease(key);
    CFRelease(d);
}

TEST(CFData, MutableEditing)
{
    CFMutableDataRef d = CFDataCreateMutable(NULL, 0);
    CFDataAppendBytes(d, (const UInt8*)"hello world", 11);
    // Five bytes are replaced by six, so the tail moves up by one and gives HOWDY! world. The
    // space is then at index 6, where the next call deletes it.
    CFDataReplaceBytes(d, CFRangeMake(0, 5), (const UInt8*)"HOWDY!", 6);
    CFDataDeleteBytes(d, CFRangeMake(6, 1));
    EXPECT_EQ(std::string((const char*)CFDataGetBytePtr(d), CFDataGetLength(d)), "HOWDY!world");
    CFDataSetLength(d, 3);
    // The source is the object's own storage, which growing may move, so the append must not read
    // through the old pointer after that.
    CFDataAppendBytes(d, CFDataGetBytePtr(d), 3);  // from itself
    EXPECT_EQ(std::string((const char*)CFDataGetBytePtr(d), CFDataGetLength(d)), "HOWHOW");
    UInt8 buf[3];
    CFDataGetBytes(d, CFRangeMake(3, 3), buf);
    EXPECT_EQ(memcmp(buf, "HOW", 3), 0);
    CFDataRef frozen = CFDataCreateCopy(NULL, d);
    CFDataGetMutableBytePtr(d)[0] = 'x';
    EXPECT_EQ(CFDataGetBytePtr(frozen)[0], 'H');
    EXPECT_EQ(CFDataGetMutableBytePtr((CFMutableDataRef)frozen), nullptr);
    CFRelease(frozen);
    CFRelease(d);

    UInt8* owned = (UInt8*)malloc(4);
    memcpy(owned, "abcd", 4);
    // The data object takes over the block without copying it and frees it through the allocator
    // given, so the block has to come from malloc to match the default allocator.
    CFDataRef nocopy = CFDataCreateWithBytesNoCopy(NULL, owned, 4, kCFAllocatorDefault);
    EXPECT_EQ(CFDataGetBytePtr(nocopy), owned);
    CFRelease(nocopy);  // frees the bytes
    static const UInt8 kStatic[] = "static";
    CFDataRef borrowed = CFDataCreateWithBytesNoCopy(NULL, kStatic, 6, kCFAllocatorNull);
    CFRelease(borrowed);
}

TEST(CFNumber, ConversionsAndLossFlag)
{
    SInt32 big = 300;
    CFNumberRef n = CFNumberCreate(NULL, kCFNumberSInt32Type, &big);
    EXPECT_EQ(CFNumberGetType(n), kCFNumberSInt32Type);
    EXPECT_FALSE(CFNumberIsFloatType(n));
    SInt8 small = 0;
    // 300 is above the 127 that an SInt8 can hold, so the conversion reports a loss. Widening to
    // 64 bits or to double keeps the value exactly.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt8Type, &small));
    SInt64 wide = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt64Type, &wide));
    EXPECT_EQ(wide, 300);
    double d = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberDoubleType, &d));
    EXPECT_EQ(d, 300.0);

    double frac = 2.75;
    CFNumberRef f = CFNumberCreate(NULL, kCFNumberDoubleType, &frac);
    EXPECT_EQ(CFNumberGetType(f), kCFNumberFloat64Type);
    EXPECT_TRUE(CFNumberIsFloatType(f));
    int i = 0;
    // False means that the value was changed, not that nothing was stored: 2.75 is cut to 2 and
    // written. As a float 2.75 is exact, so that call returns true.
    EXPECT_FALSE(CFNumberGetValue(f, kCFNumberIntType, &i));
    EXPECT_EQ(i, 2);
    float fl = 0;
    EXPECT_TRUE(CFNumberGetValue(f, kCFNumberFloatType, &fl));

    double three = 300.0;
    CFNumberRef t = CFNumberCreate(NULL, kCFNumberFloat64Type, &three);
    // An integer and a floating number of the same value are equal, so their hashes must agree
    // too, or a dictionary could not find one by the other.
    EXPECT_TRUE(CFEqual(n, t));
    EXPECT_EQ(CFHash(n), CFHash(t));
    EXPECT_EQ(CFNumberCompare(n, f, NULL), kCFCompareGreaterThan);
    CFRelease(t);
    CFRelease(f);
    CFRelease(n);

    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
}

TEST(CFUUID, StringsBytesAndConstants)
{
    CFUUIDRef u = CFUUIDCreateFromString(NULL, CFSTR("83baad4a-1e9e-48c9-96e2-896898bdb519"));
    ASSERT_NE(u, nullptr);
    CFStringRef s = CFUUIDCreateString(NULL, u);
    EXPECT_TRUE(CFEqual(s, CFSTR("83BAAD4A-1E9E-48C9-96E2-896898BDB519")));
    CFUUIDBytes b = CFUUIDGetUUIDBytes(u);
    EXPECT_EQ(b.byte0, 0x83);
    EXPECT_EQ(b.byte15, 0x19);
    // The same 16 bytes must give the same object each time. Constant UUIDs are not the caller's
    // to release, so neither appears among the releases below.
    CFUUIDRef c1 = CFUUIDGetConstantUUIDWithBytes(NULL, 0x83, 0xBA, 0xAD, 0x4A, 0x1E, 0x9E, 0x48, 0xC9, 0x96, 0xE2, 0x89, 0x68, 0x98, 0xBD, 0xB5, 0x19);
    CFUUIDRef c2 = CFUUIDGetConstantUUIDWithBytes(NULL, 0x83, 0xBA, 0xAD, 0x4A, 0x1E, 0x9E, 0x48, 0xC9, 0x96, 0xE2, 0x89, 0x68, 0x98, 0xBD, 0xB5, 0x19);
    EXPECT_EQ(c1, c2);
    EXPECT_TRUE(CFEqual(c1, u));
    CFUUIDRef fromBytes = CFUUIDCreateFromUUIDBytes(NULL, b);
    EXPECT_TRUE(CFEqual(fromBytes, u));
    CFRelease(fromBytes);
    const char* bad[] = { "", "83BAAD4A1E9E48C996E2896898BDB519", "83BAAD4A-1E9E-48C9-96E2-896898BDB51", "G3BAAD4A-1E9E-48C9-96E2-896898BDB519",
                          "83BAAD4A-1E9E-48C9-96E2_896898BDB519" };
    for (const char* t : bad) {
        CFStringRef bs = CFStringCreateWithCString(NULL, t, kCFStringEncodingASCII);
        EXPECT_EQ(CFUUIDCreateFromString(NULL, bs), nullptr) << t;
        CFRelease(bs);
    }
    CFUUIDRef r1 = CFUUIDCreate(NULL), r2 = CFUUIDCreate(NULL);
    EXPECT_FALSE(CFEqual(r1, r2));
    CFStringRef rs = CFUUIDCreateString(NULL, r1);
    CFUUIDRef back = CFUUIDCreateFromString(NULL, rs);
    EXPECT_TRUE(CFEqual(back, r1));
    CFRelease(back);
    CFRelease(rs);
    CFRelease(r1);
    CFRelease(r2);
    CFRelease(s);
    CFRelease(u);
}

TEST(CFDate, AbsoluteTime)
{
    CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    // Absolute time counts seconds from the start of 2001, so 7.0e8 is about 22 years on. The
    // host's clock must be set for this to pass.
    EXPECT_GT(now, 7.0e8);  // well after 2023
    CFDateRef d = CFDateCreate(NULL, 12.5);
    EXPECT_EQ(CFDateGetAbsoluteTime(d), 12.5);
    CFRelease(d);
}

} // namespace
