/*
 * Drives tagged item collections through their public calls and compares the result with what an
 * ordered list of entries would hold. One helper reads a collection out by index into such a list,
 * and others turn it into a flat block of bytes and merge a block back, from a handle or straight
 * from memory. The tests start with small fixed cases, go on to damaged blocks and a forced
 * allocation failure, and end with long pseudo-random runs and look-ups on several threads. The
 * random runs start from fixed seeds, so a failing round number points at the same data on the
 * next run.
 */
#include <Carbon/Collections.h>
#include <Harness/HarnessMemory.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// One item as the tests expect it. The field order matters, because the expected lists are
// brace-initialised as tag, id, value, attributes. Equality takes in the attributes, so a stray
// lock bit fails a comparison even where the values agree.
struct Entry {
    CollectionTag tag;
    SInt32 id;
    std::string value;
    SInt32 attributes;
    bool operator==(Entry const& o) const
    {
        return tag == o.tag && id == o.id && value == o.value && attributes == o.attributes;
    }
};

// Reads the whole collection in index order, so comparing two results checks the order as well as
// the contents. The failures inside use EXPECT because ASSERT needs a function that returns void.
std::vector<Entry> Entries(Collection c)
{
    std::vector<Entry> entries;
    // Item indexes start at 1 and the count itself is a valid index.
    for (SInt32 i = 1; i <= CountCollectionItems(c); ++i) {
        Entry e;
        SInt32 size = 0;
        EXPECT_EQ(GetIndexedCollectionItemInfo(c, i, &e.tag, &e.id, &size, &e.attributes), noErr);
        // The buffer gets its full size before the second call, which is told no length and writes
        // straight into it. An empty value has no bytes to receive, so null is passed.
        e.value.assign(static_cast<size_t>(size), '\0');
        EXPECT_EQ(GetCollectionItem(c, e.tag, e.id, nullptr, size > 0 ? &e.value[0] : nullptr), noErr);
        entries.push_back(e);
    }
    return entries;
}

// A failed ASSERT here leaves only this helper. The calling test records the failure and runs on.
void Add(Collection c, CollectionTag tag, SInt32 id, std::string const& value)
{
    ASSERT_EQ(AddCollectionItem(c, tag, id, static_cast<SInt32>(value.size()), value.data()), noErr);
}

std::string Flat(Collection c)
{
    Handle h = NewHandle(0);
    EXPECT_EQ(FlattenCollectionToHdl(c, h), noErr);
    // The handle is dereferenced only now, since growing it from zero bytes may have moved its
    // block. The copy has to be made before the handle is disposed of. The explicit length keeps
    // zero bytes in the block.
    std::string bytes(*h, static_cast<size_t>(GetHandleSize(h)));
    DisposeHandle(h);
    return bytes;
}

// The same merge from bytes that are in no handle.
OSErr UnflattenInPlace(Collection c, std::string const& bytes)
{
    return NUVUnflattenCollectionFromBytes(c, bytes.data(), static_cast<Size>(bytes.size()));
}

OSErr Unflatten(Collection c, std::string const& bytes)
{
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    // An empty block still goes through a real handle of size zero, and there is nothing to copy.
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    OSErr err = UnflattenCollectionFromHdl(c, h);
    DisposeHandle(h);
    return err;
}

// Overwrites four bytes with v, lowest byte first: 3 becomes 03 00 00 00. The string must already
// reach at least to at + 4, as nothing is appended.
void PutU32(std::string& bytes, size_t at, UInt32 v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

TEST(CollectionManager, ItemsKeepInsertionOrderAndReplaceInPlace)
{
    Collection c = NewCollection();
    ASSERT_NE(c, nullptr);
    Add(c, 'KyWd', 1, "one");
    Add(c, 'KyWd', 2, "two");
    // A numeric tag, a negative id and an empty value are all stored like any other item.
    Add(c, 1000, -1, "");
    // Adding under an existing key replaces the value and keeps the place, so "uno" is expected
    // first and the count stays 3.
    Add(c, 'KyWd', 1, "uno");
    EXPECT_EQ(Entries(c), (std::vector<Entry>{{'KyWd', 1, "uno", 0}, {'KyWd', 2, "two", 0}, {1000, -1, "", 0}}));

    // 77 is a marker that no value here has as its length. Finding it unchanged shows that a miss
    // writes nothing to the output.
    SInt32 size = 77;
    EXPECT_EQ(GetCollectionItem(c, 'none', 1, &size, nullptr), collectionItemNotFoundErr);
    EXPECT_EQ(size, 77);
    EXPECT_EQ(GetCollectionItem(c, 'KyWd', 2, &size, nullptr), noErr);
    EXPECT_EQ(size, 3);

    SInt32 index = 0;
    EXPECT_EQ(GetCollectionItemInfo(c, 1000, -1, &index, nullptr, nullptr), noErr);
    EXPECT_EQ(index, 3);
    // Three items are held, so 0 and 4 are the nearest indexes outside the range on either side.
    EXPECT_EQ(GetIndexedCollectionItemInfo(c, 0, nullptr, nullptr, nullptr, nullptr), collectionIndexRangeErr);
    EXPECT_EQ(GetIndexedCollectionItemInfo(c, 4, nullptr, nullptr, nullptr, nullptr), collectionIndexRangeErr);

    // The lock bit guards the item.
    EXPECT_EQ(SetCollectionItemInfo(c, 'KyWd', 2, kCollectionLockMask, kCollectionLockMask), noErr);
    // While the bit is set, both replacing and removing are refused, and the later comparison
    // shows the item still in place.
    EXPECT_EQ(AddCollectionItem(c, 'KyWd', 2, 1, "x"), collectionItemLockedErr);
    EXPECT_EQ(RemoveCollectionItem(c, 'KyWd', 2), collectionItemLockedErr);
    SInt32 attributes = 0;
    GetCollectionItemInfo(c, 'KyWd', 2, nullptr, nullptr, &attributes);
    // The lock is the top bit, which makes the signed attributes negative; the cast lets them be
    // compared with the unsigned constant.
    EXPECT_EQ(static_cast<UInt32>(attributes), 0x80000000u);
    // The mask picks the bits to change and the last argument gives their new state, so this
    // clears the lock. The replacement by index below needs it cleared.
    EXPECT_EQ(SetCollectionItemInfo(c, 'KyWd', 2, kCollectionLockMask, 0), noErr);
    EXPECT_EQ(ReplaceIndexedCollectionItem(c, 2, 3, "dos"), noErr);
    EXPECT_EQ(RemoveCollectionItem(c, 'KyWd', 1), noErr);
    EXPECT_EQ(Entries(c), (std::vector<Entry>{{'KyWd', 2, "dos", 0}, {1000, -1, "", 0}}));
    // Keys still resolve after the removal moved the others.
    EXPECT_EQ(GetCollectionItemInfo(c, 1000, -1, &index, nullptr, nullptr), noErr);
    EXPECT_EQ(index, 2);

    Collection copy = CopyCollection(c, nullptr);
    ASSERT_NE(copy, nullptr);
    // Adding to the copy must leave the original at two items, which shows that they do not share
    // one item list.
    Add(copy, 'new ', 1, "n");
    EXPECT_EQ(CountCollectionItems(c), 2);
    EXPECT_EQ(CountCollectionItems(copy), 3);
    DisposeCollection(copy);
    DisposeCollection(c);
}

// The value read in place answers what the copying read answers; a missing
// item leaves both outputs alone.
TEST(CollectionManager, ValueReadInPlaceMatchesTheCopy)
{
    Collection c = NewCollection();
    ASSERT_NE(c, nullptr);
    Add(c, 'KyWd', 1, "one");
    Add(c, 'KyWd', 2, std::string(300, 'x'));
    Add(c, 1000, -1, "");
    Add(c, 'KyWd', 1, "longer than one"); // moved to the end of the store
    struct Case {
        CollectionTag tag;
        SInt32 id;
        std::string value;
    } const cases[] = {{'KyWd', 1, "longer than one"}, {'KyWd', 2, std::string(300, 'x')}, {1000, -1, ""}};
    for (Case const& k : cases) {
        // The pointer is looked at only when the size is above zero, so an empty value may come
        // back with any pointer.
        const void* data = nullptr;
        SInt32 size = -1;
        ASSERT_EQ(NUVGetCollectionItemBytes(c, k.tag, k.id, &data, &size), noErr) << k.id;
        ASSERT_EQ(size, static_cast<SInt32>(k.value.size())) << k.id;
        if (size > 0) {
            EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<size_t>(size)), k.value) << k.id;
        }
    }
    // The pointer starts out holding its own address, which no stored value can have, so any write
    // to it by the failed look-up would show.
    const void* data = &data;
    SInt32 size = 77;
    EXPECT_EQ(NUVGetCollectionItemBytes(c, 'none', 1, &data, &size), collectionItemNotFoundErr);
    EXPECT_EQ(data, static_cast<const void*>(&data));
    EXPECT_EQ(size, 77);
    EXPECT_EQ(NUVGetCollectionItemBytes(nullptr, 'KyWd', 1, &data, &size), paramErr);
    DisposeCollection(c);
}

// The first tag found among several answers as one look-up per tag, in the
// tags' order, would: the earliest listed tag that has the id, whichever was
// added first, and nothing for tags without it, removed items or an empty list.
TEST(CollectionManager, FirstOfSeveralTagsMatchesLookingEachUp)
{
    Collection c = NewCollection();
    ASSERT_NE(c, nullptr);
    Add(c, 'PopC', 5001, "\1");
    Add(c, 'BlnC', 5002, "\1");
    Add(c, 'RngC', 5002, "\1"); // two kinds under one id: the list decides
    Add(c, 'SpcO', 5003, "");
    Add(c, 'JbNt', 5004, "\1");
    Add(c, 'PopC', 5004, "\1");
    Add(c, 'BlnC', 5005, "\1");
    ASSERT_EQ(RemoveCollectionItem(c, 'BlnC', 5005), noErr);
    // The two lists run in opposite directions so that ties come out differently. Id 5002 is under
    // 'BlnC' and 'RngC': the first list answers 0 for 'BlnC', the reversed one answers 1 for
    // 'RngC'.
    CollectionTag const kinds[] = {'BlnC', 'JbNt', 'PopC', 'RngC', 'SpcO'};
    CollectionTag const reversed[] = {'SpcO', 'RngC', 'PopC', 'JbNt', 'BlnC'};
    struct Case {
        CollectionTag const* tags;
        // The third list holds 'PopC' alone and so finds only 5001 and 5004, both at position 0.
        // The last has a count of zero and must find nothing, though its pointer is valid.
        SInt32 count;
    } const lists[] = {{kinds, 5}, {reversed, 5}, {kinds + 2, 1}, {kinds, 0}};
    for (Case const& list : lists) {
        // 5000 and 5006 were never added and 5005 was removed, so these three must miss with every
        // list.
        for (SInt32 id = 5000; id <= 5006; ++id) {
            SCOPED_TRACE(testing::Message() << "id " << id << " count " << list.count << " from "
                                            << static_cast<UInt32>(list.tags[0]));
            // The reference answer comes from one plain look-up per tag, stopping at the first
            // hit. Both outputs are null because only the status matters.
            SInt32 expected = -1;
            for (SInt32 i = 0; i < list.count && expected < 0; ++i) {
                if (GetCollectionItem(c, list.tags[i], id, nullptr, nullptr) == noErr)
                    expected = i;
            }
            SInt32 which = 77;
            OSErr status = NUVFindFirstCollectionTag(c, id, list.tags, list.count, &which);
            if (expected < 0) {
                EXPECT_EQ(status, collectionItemNotFoundErr);
                EXPECT_EQ(which, 77);
            } else {
                EXPECT_EQ(status, noErr);
                EXPECT_EQ(which, expected);
            }
        }
    }
    SInt32 which = 0;
    EXPECT_EQ(NUVFindFirstCollectionTag(nullptr, 5001, kinds, 5, &which), paramErr);
    EXPECT_EQ(NUVFindFirstCollectionTag(c, 5001, nullptr, 2, &which), paramErr);
    DisposeCollection(c);
}

TEST(CollectionManager, FlattenAndUnflattenMergeItems)
{
    Collection source = NewCollection();
    Add(source, 'KyWd', 1, "one");
    // The length is given because the value starts with a zero byte, at which a plain C string
    // would end.
    Add(source, 'PSDt', 7, std::string("\0\xFF\x01", 3));
    SetCollectionItemInfo(source, 'PSDt', 7, kCollectionLockMask, kCollectionLockMask);
    std::string bytes = Flat(source);
    // A 12-byte header comes first, then for each item a 16-byte header and its value: 12 + 16 + 3
    // + 16 + 3 = 50.
    ASSERT_EQ(bytes.size(), 12u + 16 + 3 + 16 + 3);
    EXPECT_EQ(bytes.substr(0, 4), "NUVc");

    Collection target = NewCollection();
    Add(target, 'PSDt', 7, "old");
    Add(target, 'mine', 1, "kept");
    ASSERT_EQ(Unflatten(target, bytes), noErr);
    // 'PSDt' keeps its first place but takes the value and the lock bit from the block. 'KyWd' is
    // new to the target, so it goes to the end although it comes first in the block.
    EXPECT_EQ(Entries(target), (std::vector<Entry>{{'PSDt', 7, std::string("\0\xFF\x01", 3), kCollectionLockMask},
                                                   {'mine', 1, "kept", 0},
                                                   {'KyWd', 1, "one", 0}}));
    // Merging again would replace the locked item: the block is refused.
    EXPECT_EQ(Unflatten(target, bytes), collectionItemLockedErr);
    DisposeCollection(target);
    DisposeCollection(source);
}

// Each case changes one thing in a valid block of 51 bytes: a 12-byte header, then items of 16 + 3
// and 16 + 4 bytes. The header has its magic at 0, version at 4 and count at 8; an item's length
// is at 12 within its own header.
TEST(CollectionManager, BadBlocksFailAndAddNothing)
{
    Collection source = NewCollection();
    Add(source, 'KyWd', 1, "one");
    Add(source, 'KyWd', 2, "two!");
    std::string bytes = Flat(source);
    DisposeCollection(source);

    struct Case {
        char const* name;
        std::string block;
        OSErr expected;
    };
    std::vector<Case> cases;
    std::string b;
    // A block too short for the header is reported as a version error, not as a parameter error.
    cases.push_back({"empty", "", collectionVersionErr});
    b = bytes;
    b[1] = 'x';
    cases.push_back({"bad magic", b, collectionVersionErr});
    b = bytes;
    PutU32(b, 4, 2);
    cases.push_back({"unknown version", b, collectionVersionErr});
    b = bytes;
    PutU32(b, 8, 3);
    cases.push_back({"count one too many", b, paramErr});
    b = bytes;
    PutU32(b, 8, 0xFFFFFFFFu);
    cases.push_back({"huge count", b, paramErr});
    b = bytes;
    // With a count of 1 the second item is left over as unread bytes, which is refused just as the
    // trailing byte further down is.
    PutU32(b, 8, 1);
    cases.push_back({"count one too few", b, paramErr});
    b = bytes;
    // The first item's length sits at offset 24. This number is still positive as a signed 32-bit
    // value, so looking for negative lengths would not catch it.
    PutU32(b, 12 + 12, 0x7FFFFFF0u);
    cases.push_back({"huge item length", b, paramErr});
    b = bytes;
    // The second item's length, at offset 12 + 16 + 3 + 12 = 43, goes from 4 to 5 and so reaches
    // one byte past the end of the block.
    PutU32(b, 12 + 16 + 3 + 12, 5);
    cases.push_back({"last item one byte long", b, paramErr});
    cases.push_back({"trailing byte", bytes + "x", paramErr});
    // Every proper prefix is tried. Cuts 0 to 11 lose part of the header and give the version
    // error; cuts 12 to 50 keep it but lose item data.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        cases.push_back({"truncated", bytes.substr(0, cut), cut < 12 ? OSErr(collectionVersionErr) : OSErr(paramErr)});

    // Into a store that holds an item and into an empty one (which reads
    // the framing as it goes), from a handle and from bytes in place: the
    // same status, and nothing added.
    for (bool inPlace : {false, true}) {
        for (bool holding : {true, false}) {
            for (Case const& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.block.size()) + (holding ? " holding" : " empty") +
                             (inPlace ? " in place" : " handle"));
                Collection target = NewCollection();
                // The item held has the same key as the first item in the undamaged block. A merge
                // that stopped halfway would therefore show as "one" in place of "mine", not just
                // as an extra item.
                if (holding)
                    Add(target, 'KyWd', 1, "mine");
                EXPECT_EQ(inPlace ? UnflattenInPlace(target, c.block) : Unflatten(target, c.block), c.expected);
                EXPECT_EQ(Entries(target), holding ? (std::vector<Entry>{{'KyWd', 1, "mine", 0}}) : std::vector<Entry>{});
                DisposeCollection(target);
            }
        }
    }

    Collection target = NewCollection();
    EXPECT_EQ(NUVUnflattenCollectionFromBytes(nullptr, bytes.data(), static_cast<Size>(bytes.size())), paramErr);
    EXPECT_EQ(NUVUnflattenCollectionFromBytes(target, nullptr, 0), paramErr);
    EXPECT_EQ(NUVUnflattenCollectionFromBytes(target, bytes.data(), -1), paramErr);
    EXPECT_EQ(CountCollectionItems(target), 0);
    // The same target then takes the good block, so the refused calls have left it usable.
    ASSERT_EQ(UnflattenInPlace(target, bytes), noErr);
    EXPECT_EQ(Entries(target), (std::vector<Entry>{{'KyWd', 1, "one", 0}, {'KyWd', 2, "two!", 0}}));
    DisposeCollection(target);
}

TEST(CollectionManager, FlattenReportsMemoryFailure)
{
    Collection c = NewCollection();
    Add(c, 'KyWd', 1, "one");
    Handle h = NewHandle(0);
    // The failure is armed only once the collection and the handle exist, so that it falls on the
    // flattening and not on their own allocations.
    HarnessFailNextAllocations(1);
    EXPECT_EQ(FlattenCollectionToHdl(c, h), memFullErr);
    HarnessPlanAllocations(nullptr);
    // After the failure the handle is still empty; no partly written block is left in it.
    EXPECT_EQ(GetHandleSize(h), 0);
    DisposeHandle(h);
    DisposeCollection(c);
}

// Damages a valid block at random and checks that a refused merge leaves the target as it was.
// Some changes, such as one inside a value, still give a block that can be read, so success is
// allowed and only the agreement of both targets is checked then.
TEST(CollectionManager, MutatedBlocksNeverHalfMerge)
{
    Collection source = NewCollection();
    Add(source, 'KyWd', 1, "keyword");
    Add(source, 'PSDt', 2, std::string(40, 'p'));
    Add(source, 1000, 1001, std::string("\x00\x04\x00\x00", 4));
    std::string bytes = Flat(source);
    DisposeCollection(source);

    UInt32 seed = 12345;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps by definition, so the sequence is the same everywhere. The
        // result is taken from the upper bits because the lowest bits of such a generator repeat
        // after a few steps.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string block = bytes;
        int changes = 1 + static_cast<int>(next() % 4);
        for (int i = 0; i < changes; ++i)
            block[next() % block.size()] = static_cast<char>(next() & 0xFF);
        // About one block in four is also cut, to any length from zero up to its full size; it
        // never grows.
        if (next() % 4 == 0)
            block.resize(next() % (block.size() + 1));
        Collection target = NewCollection();
        Add(target, 'mine', 1, "kept");
        OSErr err = Unflatten(target, block);
        if (err != noErr) {
            EXPECT_EQ(Entries(target), (std::vector<Entry>{{'mine', 1, "kept", 0}})) << round;
        }
        // An empty store takes the block, or refuses it with the same status.
        Collection empty = NewCollection();
        EXPECT_EQ(Unflatten(empty, block), err) << round;
        if (err != noErr) {
            EXPECT_EQ(CountCollectionItems(empty), 0) << round;
        }
        DisposeCollection(empty);
        DisposeCollection(target);
    }
}

// A long run of adds, replacements by shorter and longer values, removals,
// copies and merged blocks (one naming a key twice) against a plain list of
// what the collection must hold; the values never mix, whatever moves them.
TEST(CollectionManager, ValuesStayWholeThroughReplacementsRemovalsAndMerges)
{
    std::vector<Entry> expected;
    // Gives the position in the list or -1. The list is searched from the front and holds each key
    // once.
    auto find = [&expected](CollectionTag tag, SInt32 id) {
        for (size_t i = 0; i < expected.size(); ++i)
            if (expected[i].tag == tag && expected[i].id == id)
                return static_cast<long>(i);
        return -1L;
    };
    // Follows the collection's own rule: a new key goes to the end, a known one keeps its place
    // and only its value changes.
    auto put = [&](CollectionTag tag, SInt32 id, std::string const& value) {
        long at = find(tag, id);
        if (at < 0)
            expected.push_back({tag, id, value, 0});
        else
            expected[static_cast<size_t>(at)].value = value;
    };

    UInt32 seed = 777;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    Collection c = NewCollection();
    ASSERT_NE(c, nullptr);
    for (int round = 0; round < 4000; ++round) {
        SCOPED_TRACE(round);
        CollectionTag tag = next() % 2 ? 'KyWd' : 'PSDt';
        // Ids run from -5 to 54 under two tags, 120 keys in all, so replacements and removals
        // often hit an item that exists.
        SInt32 id = static_cast<SInt32>(next() % 60) - 5;
        // About a third of the values may be up to 699 bytes long and the rest at most 19, so
        // replacements both grow and shrink. The letter changes with the round, which makes bytes
        // left from another value visible.
        std::string value(next() % 3 == 0 ? next() % 700 : next() % 20, static_cast<char>('a' + round % 26));
        switch (next() % 8) {
        case 0: {
            long at = find(tag, id);
            EXPECT_EQ(RemoveCollectionItem(c, tag, id), at < 0 ? OSErr(collectionItemNotFoundErr) : OSErr(noErr));
            if (at >= 0)
                expected.erase(expected.begin() + at);
            break;
        }
        case 1:
            if (!expected.empty()) {
                size_t index = next() % expected.size();
                ASSERT_EQ(ReplaceIndexedCollectionItem(c, static_cast<SInt32>(index + 1),
                                                       static_cast<SInt32>(value.size()), value.data()),
                          noErr);
                expected[index].value = value;
            }
            break;
        case 2: {
            // A block that names one key twice: the later value wins, in the
            // place of the first.
            Collection block = NewCollection();
            Add(block, tag, id, "first");
            // The round number as id makes this key new each time, so the merge also appends an
            // item.
            Add(block, 'mrge', round, value);
            std::string bytes = Flat(block);
            DisposeCollection(block);
            // The first item, a 16-byte header and the 5 bytes of "first", is repeated at the end.
            // The count is then raised from 2 to 3 to match.
            std::string twice = bytes.substr(0, 12) + bytes.substr(12) + bytes.substr(12, 16 + 5);
            PutU32(twice, 8, 3);
            // The length field is the last four bytes of the repeated header, directly before the
            // 5-byte value. "again" is as long as "first", so the block keeps its size.
            PutU32(twice, twice.size() - 5 - 4, 5);
            twice.replace(twice.size() - 5, 5, "again");
            ASSERT_EQ(Unflatten(c, twice), noErr);
            put(tag, id, "again");
            put('mrge', round, value);
            break;
        }
        case 3: {
            Collection copy = CopyCollection(c, nullptr);
            ASSERT_NE(copy, nullptr);
            // The original goes away at once and the run continues on the copy, so later rounds
            // would show a copy that still relied on the original's storage.
            DisposeCollection(c);
            c = copy;
            break;
        }
        // Draws 4 to 7 land here, so about half the rounds add or replace, and the collection
        // grows over the run.
        default:
            Add(c, tag, id, value);
            put(tag, id, value);
            break;
        }
        // The full comparison runs every 97th round and once more after the last, 3999. The
        // flattened copy must give the same entries in the same order.
        if (round % 97 == 0 || round == 3999) {
            ASSERT_EQ(Entries(c), expected);
            Collection again = NewCollection();
            ASSERT_EQ(Unflatten(again, Flat(c)), noErr);
            EXPECT_EQ(Entries(again), expected);
            DisposeCollection(again);
        }
    }
    DisposeCollection(c);
}

namespace {

// Every key of the expected list is found at its place, with its value, by
// each keyed call; keys not in it are missing.
void ExpectFoundAt(Collection c, std::vector<Entry> const& expected, std::vector<size_t> const& order)
{
    for (size_t at : order) {
        SCOPED_TRACE(at);
        if (at >= expected.size()) {
            // Not there: a key beside the stored ones.
            SInt32 size = 77;
            EXPECT_EQ(GetCollectionItem(c, 'none', static_cast<SInt32>(at), &size, nullptr), collectionItemNotFoundErr);
            EXPECT_EQ(size, 77);
            continue;
        }
        Entry const& e = expected[at];
        SInt32 index = 0;
        SInt32 size = -1;
        ASSERT_EQ(GetCollectionItemInfo(c, e.tag, e.id, &index, &size, nullptr), noErr);
        // The reported index counts from 1, so position 0 must answer 1.
        EXPECT_EQ(index, static_cast<SInt32>(at + 1));
        const void* data = nullptr;
        ASSERT_EQ(NUVGetCollectionItemBytes(c, e.tag, e.id, &data, &size), noErr);
        EXPECT_EQ(std::string(static_cast<char const*>(data), static_cast<size_t>(size)), e.value);
    }
}

}  // namespace

// Look-ups in the order the items were stored, backwards, skipping, in
// strides, jumping about and after the items moved: each finds its own item.
TEST(CollectionManager, LookUpsInAnyOrderFindTheirItems)
{
    Collection c = NewCollection();
    ASSERT_NE(c, nullptr);
    std::vector<Entry> expected;
    CollectionTag const tags[] = {'KyWd', 'LcCF', 'isVs', 'PCIP'};
    for (SInt32 id = 1; id <= 12; ++id) {
        for (CollectionTag tag : tags) {
            // The value is built from both parts of the key, so a look-up that lands on a
            // neighbour returns the wrong text.
            std::string value = std::to_string(tag) + "/" + std::to_string(id);
            Add(c, tag, id, value);
            expected.push_back({tag, id, value, 0});
        }
    }
    // Builds eight visiting orders for n items. A stride of 2 gives all even positions and then
    // all odd ones; the mixed pattern begins 1, 0, n, 2, where n is a miss.
    auto orders = [](size_t n) {
        std::vector<std::vector<size_t>> all;
        std::vector<size_t> order;
        for (size_t i = 0; i < n; ++i)
            order.push_back(i);
        all.push_back(order);
        all.push_back(std::vector<size_t>(order.rbegin(), order.rend()));
        for (size_t stride : {2, 3, 4, 5}) {
            order.clear();
            for (size_t from = 0; from < stride; ++from)
                for (size_t i = from; i < n; i += stride)
                    order.push_back(i);
            all.push_back(order);
        }
        // Back one, on two, and misses among the hits.
        order.clear();
        for (size_t i = 0; i + 2 < n; i += 3) {
            order.push_back(i + 1);
            order.push_back(i);
            order.push_back(n + i);
            order.push_back(i + 2);
        }
        all.push_back(order);
        order.clear();
        UInt32 seed = 99;
        for (size_t i = 0; i < 3 * n; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The remainder can reach n + 2, so about three in n + 3 of these look-ups ask for a
            // missing key.
            order.push_back((seed >> 16) % (n + 3));
        }
        all.push_back(order);
        return all;
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        for (std::vector<size_t> const& order : orders(expected.size()))
            ExpectFoundAt(c, expected, order);
        // Move the items about: the first goes, one at the end is replaced
        // by a longer value, one is added.
        ASSERT_EQ(RemoveCollectionItem(c, expected[0].tag, expected[0].id), noErr);
        expected.erase(expected.begin());
        // This reference is used up before the push_back below, which may move the vector's
        // storage and leave it dangling.
        Entry& last = expected.back();
        last.value += std::string(50, 'x');
        Add(c, last.tag, last.id, last.value);
        Entry added = {'Ordr', 100 + round, "added", 0};
        Add(c, added.tag, added.id, added.value);
        expected.push_back(added);
    }
    // Down to nothing, looking up what is left after each removal.
    while (!expected.empty()) {
        ASSERT_EQ(RemoveCollectionItem(c, expected.back().tag, expected.back().id), noErr);
        expected.pop_back();
        std::vector<size_t> order;
        // Starts two positions past the end and counts down, so two misses come before the hits.
        // Once the list is empty only the misses remain.
        for (size_t i = expected.size() + 2; i-- > 0;)
            order.push_back(i);
        ExpectFoundAt(c, expected, order);
    }
    DisposeCollection(c);
}

// Readers on several threads look items up in one collection at once, each
// in its own order; every one finds what it asks for.
TEST(CollectionManager, ThreadsReadOneCollectionTogether)
{
    Collection c = NewCollection();
    ASSERT_NE(c, nullptr);
    std::vector<Entry> expected;
    for (SInt32 id = 0; id < 200; ++id) {
        std::string value(static_cast<size_t>(id % 7 + 1), static_cast<char>('a' + id % 26));
        CollectionTag tag = id % 2 ? 'KyWd' : 'PSDt';
        Add(c, tag, id, value);
        expected.push_back({tag, id, value, 0});
    }
    // The readers count their mismatches here, and the one expectation is checked on the main
    // thread after they finish.
    std::atomic<int> wrong{0};
    auto reader = [&](size_t start, size_t step) {
        for (int round = 0; round < 200; ++round) {
            for (size_t k = 0; k < expected.size(); ++k) {
                Entry const& e = expected[(start + k * step) % expected.size()];
                const void* data = nullptr;
                SInt32 size = 0;
                // The status is tested first, so no string is built from the null pointer when a
                // look-up fails.
                if (NUVGetCollectionItemBytes(c, e.tag, e.id, &data, &size) != noErr ||
                    std::string(static_cast<char const*>(data), static_cast<size_t>(size)) != e.value)
                    ++wrong;
            }
        }
    };
    std::thread forward(reader, 0, 1);
    // 3 and 200 have no common factor, so stepping by 3 still visits all the items in each round.
    std::thread stepping(reader, 5, 3);
    // A step of 199 modulo 200 is a step of -1: the positions run 199, 198, 197 and so on down to
    // 0.
    std::thread backward(reader, expected.size() - 1, expected.size() - 1);
    // All three threads must be joined before the collection is disposed of, as they read its
    // values in place.
    forward.join();
    stepping.join();
    backward.join();
    EXPECT_EQ(wrong.load(), 0);
    DisposeCollection(c);
}
