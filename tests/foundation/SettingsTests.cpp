#include "MemoryStream.h"
#include "Settings.h"

#include <Harness/HarnessMemory.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Item {
    unsigned long tag;
    long id;
    std::string value;
    long attributes;
    bool operator==(Item const& o) const
    {
        return std::tie(tag, id, value, attributes) == std::tie(o.tag, o.id, o.value, o.attributes);
    }
};

std::vector<Item> Items(Settings& s)
{
    std::vector<Item> items;
    unsigned long tag;
    long id, size, attributes;
    for (OSStatus err = s.First(tag, id, size, attributes); err == 0; err = s.Next(tag, id, size, attributes)) {
        std::string value(static_cast<size_t>(size), '\0');
        long got = size;
        EXPECT_EQ(s.Get(tag, id, value.empty() ? nullptr : &value[0], got), 0);
        if (value.empty()) {
            long probe = -1;
            EXPECT_EQ(s.Get(tag, id, nullptr, probe), 0);
            EXPECT_EQ(probe, 0);
        }
        items.push_back({tag, id, value, attributes});
    }
    return items;
}

void AddText(Settings& s, unsigned long tag, long id, char const* text)
{
    ASSERT_EQ(s.Add(tag, id, const_cast<char*>(text), static_cast<long>(std::strlen(text))), 0);
}

// A store of mixed items.
void AddMixed(Settings& s)
{
    AddText(s, 'KyWd', 5001, "*ColorModel");
    SInt32 count = 3;
    s.Add(5000, 5002, &count, sizeof(count));
    AddText(s, 'PCIK', 500200, "CMYK");
    s.Add('BlnC', 5003, nullptr, 0);
}

// That store, flattened into a stream.
std::string SavedBytes()
{
    Settings s;
    AddMixed(s);
    MemoryStream stream;
    EXPECT_EQ(s.Save(&stream), 0);
    return stream.mBytes;
}

class SettingsMemory : public ::testing::Test {
protected:
    void TearDown() override { HarnessPlanAllocations(nullptr); }
};

}  // namespace

TEST(Settings, AddReplacesInPlaceAndProbesSizes)
{
    Settings s;
    ASSERT_TRUE(s.Valid());
    AddText(s, 'KyWd', 1, "first");
    AddText(s, 'LcNm', 1, "second");
    AddText(s, 'KyWd', 1, "replaced value");
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(Items(s), (std::vector<Item>{{'KyWd', 1, "replaced value", 0}, {'LcNm', 1, "second", 0}}));

    long size = 0;
    EXPECT_EQ(s.Get('KyWd', 1, nullptr, size), 0);
    EXPECT_EQ(size, 14);

    // A missing item: -5751, size untouched, no string.
    size = 1234;
    EXPECT_EQ(s.Get('KyWd', 2, nullptr, size), -5751);
    EXPECT_EQ(size, 1234);
    EXPECT_EQ(s.LastError(), -5751);
    EXPECT_EQ(GetSettingsString(s, 'KyWd', 2), nullptr);
    EXPECT_EQ(GetSettingsCFString(s, 'KyWd', 2), nullptr);
    void const* value = &size;
    EXPECT_EQ(s.Peek('KyWd', 2, value, size), -5751);
    EXPECT_EQ(value, static_cast<void const*>(&size));
    EXPECT_EQ(size, 1234);
    ASSERT_EQ(s.Peek('KyWd', 1, value, size), 0);
    EXPECT_EQ(std::string(static_cast<char const*>(value), static_cast<size_t>(size)), "replaced value");

    // Set keeps the place and never adds.
    EXPECT_EQ(s.Set('LcNm', 9, (void*)"x", 1), -5751);
    EXPECT_EQ(s.Set('KyWd', 1, (void*)"x", 1), 0);
    EXPECT_EQ(Items(s).front(), (Item{'KyWd', 1, "x", 0}));
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Remove('KyWd', 1), 0);
    EXPECT_EQ(s.Count(), 1);
}

TEST(Settings, FourByteNumbersAndStrings)
{
    Settings s;
    SInt32 value = -1024;
    ASSERT_EQ(s.Add(1000, 1001, &value, sizeof(value)), 0);
    long size = 0;
    ASSERT_EQ(s.Get(1000, 1001, nullptr, size), 0);
    EXPECT_EQ(size, 4);
    SInt32 back = 0;
    ASSERT_EQ(s.Get(1000, 1001, &back, size), 0);
    EXPECT_EQ(back, -1024);

    // An empty item exists but is no string; a NUL ends the text.
    s.Add('PrNm', 7, nullptr, 0);
    size = -1;
    EXPECT_EQ(s.Get('PrNm', 7, nullptr, size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GetSettingsString(s, 'PrNm', 7), nullptr);
    s.Add('KyWd', 7, (void*)"ab\0cd", 5);
    CString* text = GetSettingsString(s, 'KyWd', 7);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(*text, "ab");
    delete text;
    // Longer than any buffer on the stack.
    std::string longText(300, 'q');
    s.Add('KyWd', 8, &longText[0], static_cast<long>(longText.size()));
    text = GetSettingsString(s, 'KyWd', 8);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(*text), longText);
    delete text;

    CFStringRef name = CFStringCreateWithCString(nullptr, "abc", kCFStringEncodingUTF8);
    long length = 0;
    unsigned char* external = CFStringToExternal(name, &length);
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(length, 8);
    s.Add('LcCF', 7, external, length);
    delete[] external;
    CFStringRef back2 = GetSettingsCFString(s, 'LcCF', 7);
    ASSERT_NE(back2, nullptr);
    EXPECT_TRUE(CFEqual(back2, name));
    CFRelease(back2);
    CFRelease(name);
}

// A stored translation reads back as the string the general decoder makes of
// its bytes, in every form: the host's order behind its mark (read as it
// stands), the other order, no mark, odd lengths, a lone mark, texts longer
// than fit on the stack, NUL and unpaired surrogate units, and values at odd
// places in the store.
TEST(Settings, StoredTranslationsReadAsTheirBytesDecode)
{
    auto units = [](std::u16string const& text, bool hostOrder, bool mark) {
        std::string bytes;
        std::u16string all = mark ? std::u16string(1, u'\uFEFF') + text : text;
        for (char16_t unit : all) {
            char pair[2];
            std::memcpy(pair, &unit, 2);
            if (!hostOrder)
                std::swap(pair[0], pair[1]);
            bytes.append(pair, 2);
        }
        return bytes;
    };
    std::u16string const longText(300, u'\u00E9');
    std::u16string const justFits(128, u'x');
    std::u16string const oneOver(129, u'y');
    std::string const cases[] = {
        units(u"Letter", true, true),
        units(u"Letter", false, true),
        units(u"Letter", true, false),
        units(u"Ab", true, true) + "x",
        units(u"", true, true),
        units(u"", true, true) + "z",
        units(u"A", true, true),
        units(longText, true, true),
        units(justFits, true, true),
        units(oneOver, true, true),
        units(std::u16string(u"a\0b", 3), true, true),
        units(u"\xD800x\xDC00", true, true),
        units(u"\u65E5\u672C", false, true),
        "\xFF",
    };
    Settings s;
    // One odd-sized item first, so that every value after it lies at an odd
    // place in the store.
    AddText(s, 'pad ', 0, "odd");
    long id = 1;
    for (std::string const& bytes : cases) {
        ASSERT_EQ(s.Add('LcCF', id, (void*)bytes.data(), (long)bytes.size()), 0);
        ++id;
    }
    // Read back from the flattened form, as a restore does.
    char** flat = nullptr;
    ASSERT_EQ(s.GetSettingsHandle(&flat), 0);
    Settings back(flat);
    DisposeHandle(flat);
    ASSERT_TRUE(back.Valid());
    id = 1;
    for (std::string const& bytes : cases) {
        SCOPED_TRACE(id);
        CFStringRef expected = ExtenalToCFString((unsigned char*)bytes.data(), (long)bytes.size());
        CFStringRef read = GetSettingsCFString(back, 'LcCF', id);
        ASSERT_EQ(expected == nullptr, read == nullptr);
        if (expected != nullptr) {
            EXPECT_EQ(CFStringGetLength(read), CFStringGetLength(expected));
            EXPECT_TRUE(CFEqual(read, expected));
            std::vector<UniChar> a(CFStringGetLength(read)), b(CFStringGetLength(expected));
            CFStringGetCharacters(read, CFRangeMake(0, (CFIndex)a.size()), a.data());
            CFStringGetCharacters(expected, CFRangeMake(0, (CFIndex)b.size()), b.data());
            EXPECT_EQ(a, b);
            char ca[512] = "", cb[512] = "";
            EXPECT_EQ(CFStringGetCString(read, ca, sizeof ca, kCFStringEncodingUTF8),
                      CFStringGetCString(expected, cb, sizeof cb, kCFStringEncodingUTF8));
            EXPECT_STREQ(ca, cb);
            EXPECT_EQ(CFStringGetCStringPtr(read, kCFStringEncodingASCII) != nullptr,
                      CFStringGetCStringPtr(expected, kCFStringEncodingASCII) != nullptr);
            CFRelease(read);
            CFRelease(expected);
        }
        ++id;
    }
}

// Asking for the first of several kinds gives what probing each in turn gives.
TEST(Settings, FirstOfSeveralTagsIsTheFirstThatProbes)
{
    Settings s;
    AddText(s, 'PopC', 5001, "x");
    AddText(s, 'BlnC', 5002, "x");
    AddText(s, 'RngC', 5002, "x");
    UInt32 const kinds[] = {'BlnC', 'JbNt', 'PopC', 'RngC'};
    for (long id = 5000; id <= 5003; ++id) {
        SCOPED_TRACE(id);
        int expected = -1;
        for (int i = 0; i < 4 && expected < 0; ++i) {
            long size = 0;
            if (s.Get(kinds[i], id, nullptr, size) == 0)
                expected = i;
        }
        int which = 9;
        OSStatus status = s.FindFirstTag(kinds, 4, id, which);
        EXPECT_EQ(status, expected < 0 ? -5751 : 0);
        EXPECT_EQ(which, expected < 0 ? 9 : expected);
        EXPECT_EQ(s.LastError(), status);
    }
    Settings none((char**)nullptr);
    int which = 9;
    EXPECT_EQ(none.FindFirstTag(kinds, 4, 5001, which), kSettingsNoCollection);
    EXPECT_EQ(which, 9);
}

TEST(Settings, WalksWithFirstAndNext)
{
    Settings s;
    unsigned long tag = 9;
    long id = 9, size = 9, attributes = 9;
    EXPECT_EQ(s.First(tag, id, size, attributes), 1001);
    EXPECT_EQ(s.Next(tag, id, size, attributes), 1001);

    AddText(s, 'aaaa', 1, "1");
    AddText(s, 'bbbb', -2, "22");
    ASSERT_EQ(s.Lock('bbbb', -2), 0);
    EXPECT_EQ(s.First(tag, id, size, attributes), 0);
    EXPECT_EQ(tag, static_cast<unsigned long>('aaaa'));
    EXPECT_EQ(s.Next(tag, id, size, attributes), 0);
    EXPECT_EQ(id, -2);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(static_cast<UInt32>(attributes), 0x80000000u);
    tag = 9;
    id = 9;
    size = 9;
    attributes = 9;
    EXPECT_EQ(s.Next(tag, id, size, attributes), 1002);
    EXPECT_EQ(tag, 0u);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(attributes, 0);
    EXPECT_EQ(s.Next(tag, id, size, attributes), 1002);

    // A locked item refuses changes until unlocked.
    EXPECT_EQ(s.Add('bbbb', -2, (void*)"x", 1), collectionItemLockedErr);
    EXPECT_EQ(s.Unlock('bbbb', -2), 0);
    EXPECT_EQ(s.Add('bbbb', -2, (void*)"x", 1), 0);
}

TEST(Settings, SaveAndReadRoundTripKeepsOrderAndMerges)
{
    std::string bytes = SavedBytes();
    SInt32 three = 3;
    std::vector<Item> const merged = {{'PCIK', 500200, "CMYK", 0},
                                      {'keep', 1, "mine", 0},
                                      {'KyWd', 5001, "*ColorModel", 0},
                                      {5000, 5002, std::string((char*)&three, 4), 0},
                                      {'BlnC', 5003, "", 0}};
    // Bytes lent in place by the stream build what copied bytes build.
    for (bool lend : {false, true}) {
        SCOPED_TRACE(lend ? "lent" : "copied");
        MemoryStream stream(bytes);
        stream.mLend = lend;
        Settings fresh;
        ASSERT_EQ(fresh.Read(&stream, 0), 0);
        EXPECT_EQ(Items(fresh), (std::vector<Item>{merged[2], merged[3], merged[0], merged[4]}));
        // The whole block was read.
        char rest = 0;
        unsigned long got = 9;
        short status = 0;
        EXPECT_FALSE(stream.in(&rest, 1, &got, &status));
    }
    MemoryStream stream(bytes);
    Settings restored;
    AddText(restored, 'PCIK', 500200, "old");
    AddText(restored, 'keep', 1, "mine");
    ASSERT_EQ(restored.Read(&stream, 0), 0);
    EXPECT_EQ(Items(restored), merged);
    MemoryStream lent(bytes);
    lent.mLend = true;
    Settings again;
    AddText(again, 'PCIK', 500200, "old");
    AddText(again, 'keep', 1, "mine");
    ASSERT_EQ(again.Read(&lent, 0), 0);
    EXPECT_EQ(Items(again), merged);

    // The handle form builds the same store.
    char** handle = nullptr;
    ASSERT_EQ(restored.GetSettingsHandle(&handle), 0);
    Settings fromHandle(handle);
    DisposeHandle(handle);
    EXPECT_TRUE(fromHandle.Valid());
    EXPECT_EQ(Items(fromHandle), Items(restored));
    Settings copy(fromHandle);
    EXPECT_EQ(Items(copy), Items(restored));
}

TEST(Settings, ReadAndSaveRefuseBadStreamsAndBadBlocks)
{
    Settings s;
    EXPECT_EQ(s.Read(nullptr, 0), 201);
    EXPECT_EQ(s.Save(nullptr), 201);
    MemoryStream invalid;
    invalid.setValid(false);
    EXPECT_EQ(s.Read(&invalid, 0), 201);
    MemoryStream empty;
    EXPECT_EQ(s.Read(&empty, 0), 0);
    EXPECT_EQ(Settings(static_cast<char**>(nullptr)).LastError(), -50);

    // A stream that refuses the bytes fails the save.
    AddText(s, 'KyWd', 1, "x");
    MemoryStream refusing;
    refusing.mRefuseOut = true;
    EXPECT_NE(s.Save(&refusing), 0);
    EXPECT_NE(s.LastError(), 0);

    std::string bytes = SavedBytes();
    struct Case {
        char const* name;
        std::string block;
        unsigned long deliverShort;
    };
    std::string badCount = bytes;
    badCount[8] = '\x7F';  // item count far beyond the block
    std::string badLength = bytes;
    badLength[12 + 15] = '\x40';  // first item's value length beyond the block
    std::string badMagic = bytes;
    badMagic[0] = 'X';
    std::vector<Case> cases = {
        {"delivered short", bytes, 3},
        {"truncated by one", bytes.substr(0, bytes.size() - 1), 0},
        {"header only", bytes.substr(0, 12), 0},
        {"count beyond block", badCount, 0},
        {"length beyond block", badLength, 0},
        {"bad magic", badMagic, 0},
        {"trailing bytes", bytes + "zz", 0},
    };
    // Read from copied bytes and from bytes the stream lends, into a store
    // that holds an item and into an empty one: the same status, and
    // nothing added.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        OSStatus copied = 0;
        for (bool lend : {false, true}) {
            for (bool holding : {true, false}) {
                SCOPED_TRACE(std::string(lend ? "lent" : "copied") + (holding ? " holding" : " empty"));
                Settings target;
                if (holding)
                    AddText(target, 'KyWd', 5001, "untouched");
                MemoryStream stream(c.block);
                stream.mDeliverShort = c.deliverShort;
                stream.mLend = lend;
                OSStatus status = target.Read(&stream, 0);
                EXPECT_NE(status, 0);
                EXPECT_EQ(target.LastError(), status);
                if (!lend && holding)
                    copied = status;
                EXPECT_EQ(status, copied);
                EXPECT_EQ(Items(target), holding ? (std::vector<Item>{{'KyWd', 5001, "untouched", 0}})
                                                 : std::vector<Item>{});
            }
        }
    }

    // Every cut of a flattened store fails and adds nothing, whether the
    // stream lends its bytes or copies them; a size beyond what the stream
    // holds fails too.
    for (bool lend : {false, true}) {
        for (size_t cut = 1; cut < bytes.size(); ++cut) {
            Settings target;
            MemoryStream stream(bytes.substr(0, cut));
            stream.mLend = lend;
            EXPECT_NE(target.Read(&stream, 0), 0) << cut;
            EXPECT_EQ(target.Count(), 0) << cut;
        }
        Settings target;
        MemoryStream stream(bytes);
        stream.mLend = lend;
        EXPECT_EQ(target.Read(&stream, static_cast<unsigned long>(bytes.size() + 1)), eofErr);
        EXPECT_EQ(target.Count(), 0);
    }
}

TEST_F(SettingsMemory, OutOfMemoryReachesTheStatus)
{
    Settings s;
    AddText(s, 'KyWd', 1, "x");
    MemoryStream stream;

    // Neither heap has room: -108.
    HarnessFailNextAllocations(2);
    EXPECT_EQ(s.Save(&stream), -108);
    EXPECT_EQ(stream.mBytes.size(), 0u);

    // Temporary memory takes over from the application heap.
    HarnessFailNextAllocations(1);
    EXPECT_EQ(s.Save(&stream), 0);
    EXPECT_GT(stream.mBytes.size(), 0u);

    // Flattening into the temporary block fails: releasing that block must
    // not turn the failure into success.
    MemoryStream other;
    HarnessPlanAllocations("x.x");
    EXPECT_EQ(s.Save(&other), -108);
    EXPECT_EQ(other.mBytes.size(), 0u);

    Settings target;
    MemoryStream source(stream.mBytes);
    HarnessFailNextAllocations(2);
    EXPECT_EQ(target.Read(&source, 0), -108);
    EXPECT_EQ(target.Count(), 0);
    // Bytes the stream lends are read where they stand: no block is needed.
    MemoryStream lending(stream.mBytes);
    lending.mLend = true;
    HarnessFailNextAllocations(2);
    EXPECT_EQ(target.Read(&lending, 0), 0);
    HarnessPlanAllocations(nullptr);
    EXPECT_EQ(target.Count(), 1);

    char** handle = reinterpret_cast<char**>(1);
    HarnessFailNextAllocations(1);
    EXPECT_EQ(s.GetSettingsHandle(&handle), -108);
    EXPECT_EQ(handle, nullptr);
}

namespace {

// Counts the store's items when the bytes arrive.
struct WatchingStream : MemoryStream {
    explicit WatchingStream(Settings& store) : mStore(store) {}
    bool out(void* bytes, unsigned long count) override
    {
        mItemsAtOut = mStore.Count();
        return MemoryStream::out(bytes, count);
    }
    Settings& mStore;
    long mItemsAtOut = -1;
};

}  // namespace

TEST_F(SettingsMemory, SaveLastWritesTheSameBytesAndLetsTheItemsGoFirst)
{
    Settings s;
    AddMixed(s);
    // Grown one item at a time, the store holds room to spare: the same
    // bytes still come out.
    for (long id = 0; id < 300; ++id)
        AddText(s, 'grow', id, "a value long enough to make the store grow");
    Settings kept(s);
    MemoryStream plain;
    ASSERT_EQ(kept.Save(&plain), 0);
    EXPECT_EQ(kept.Count(), 304);

    WatchingStream last(s);
    ASSERT_EQ(s.SaveLast(&last), 0);
    EXPECT_EQ(last.mBytes, plain.mBytes);
    // The stream copied the bytes from a store that had let its items go.
    EXPECT_EQ(last.mItemsAtOut, 0);
    EXPECT_EQ(s.Count(), 0);
    EXPECT_TRUE(s.Valid());
    AddText(s, 'KyWd', 1, "x");
    EXPECT_EQ(s.Count(), 1);

    // Without a block to flatten into, the items stay.
    Settings failing;
    AddMixed(failing);
    MemoryStream none;
    HarnessFailNextAllocations(2);
    EXPECT_EQ(failing.SaveLast(&none), -108);
    HarnessPlanAllocations(nullptr);
    EXPECT_EQ(none.mBytes.size(), 0u);
    EXPECT_EQ(failing.Count(), 4);
    MemoryStream again;
    ASSERT_EQ(failing.SaveLast(&again), 0);
    EXPECT_EQ(again.mBytes, SavedBytes());
}
