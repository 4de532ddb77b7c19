// Collection Manager: items keyed by (tag, id) in insertion order.
//
// Flattened form (all numbers little-endian, written byte by byte):
//   'NUVc' (4 bytes, the characters in this order), version UInt32 = 1,
//   item count UInt32, then per item: tag UInt32, id SInt32,
//   attributes UInt32, size UInt32, then size bytes of value.
// The block ends exactly after the last item.
#include <Carbon/Collections.h>

#include "MemoryInjection.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

static const size_t kFlatHeaderSize = 12;
static const size_t kFlatItemHeaderSize = 16;

// An item's key (tag in the high half, id in the low) and its value, which
// lives in the collection's byte store at its offset.
struct CollectionItem {
    // Left unset: room for a block's items is made before they are read,
    // and each is written whole.
    CollectionItem() {}
    CollectionItem(UInt64 key, SInt32 attributes, UInt32 length, size_t offset)
        : mKey(key), mAttributes(attributes), mLength(length), mOffset(offset)
    {
    }

    UInt64 mKey;
    SInt32 mAttributes;
    UInt32 mLength;
    size_t mOffset;
};

static UInt64 KeyOf(CollectionTag tag, SInt32 id)
{
    return (static_cast<UInt64>(tag) << 32) | static_cast<UInt32>(id);
}

static UInt32 GetU32(UInt8 const* p)
{
    return static_cast<UInt32>(p[0]) | (static_cast<UInt32>(p[1]) << 8) |
           (static_cast<UInt32>(p[2]) << 16) | (static_cast<UInt32>(p[3]) << 24);
}

static CollectionTag TagOf(CollectionItem const& item)
{
    return static_cast<CollectionTag>(item.mKey >> 32);
}

static SInt32 IdOf(CollectionItem const& item)
{
    return static_cast<SInt32>(static_cast<UInt32>(item.mKey));
}

// Each key's position among the items: an open-addressing table (linear
// probing, a power-of-two size, at most half full: a key that is not there
// is told after a slot or two), so that a store read back from its
// flattened form costs no allocation per key. A slot holds only the position
// (plus one; 0 marks an empty slot): the key is the item's own, so the table
// stays small and is cleared in one sweep. Keys are never removed one by
// one; a removal builds the table anew.
class CollectionIndex {
public:
    typedef std::vector<CollectionItem> Items;
    static const size_t kNone = ~static_cast<size_t>(0);

    size_t Find(Items const& items, UInt64 key) const
    {
        if (mSlots.empty())
            return kNone;
        size_t mask = mSlots.size() - 1;
        for (size_t i = Home(key, mShift);; i = (i + 1) & mask) {
            UInt32 slot = mSlots[i];
            if (slot == 0)
                return kNone;
            if (items[slot - 1].mKey == key)
                return slot - 1;
        }
    }

    // Room for `count` keys in all; throws std::bad_alloc.
    void Reserve(Items const& items, size_t count)
    {
        size_t wanted = 16;
        while (wanted / 2 < count)
            wanted *= 2;
        if (wanted > mSlots.size())
            Rehash(items, wanted);
    }

    // Adds the key of items[position], which is not in the table; throws
    // std::bad_alloc and is then unchanged.
    void Insert(Items const& items, size_t position)
    {
        if (mCount + 1 > mSlots.size() / 2)
            Reserve(items, mCount + 1);
        Place(items[position].mKey, position);
        ++mCount;
    }

    // Reads the items of a flattened block (`count` of them, after its
    // header) into items[held...], whose room is made, and indexes them: a key held
    // already (or named twice) has its item take the new value in its place,
    // and the length it had is added to `dead`. Each value stays where the
    // block holds it: at `base` plus its place in the block. False for an
    // item header or value that runs past `size` or does not end it exactly;
    // the items then hold some of the block, and the caller drops them. Room
    // for `count` more keys must have been reserved.
    // Out of line, so that the loop has the registers to itself.
    __attribute__((noinline)) bool Merge(UInt8 const* block, size_t size, UInt32 count, size_t base,
                                         CollectionItem* items, size_t& held, size_t& dead)
    {
        // Kept in locals, which the stores into the items and the slots
        // cannot touch.
        UInt32* slots = mSlots.data();
        size_t const mask = mSlots.size() - 1;
        unsigned const shift = mShift;
        size_t n = held;
        size_t pos = kFlatHeaderSize;
        size_t released = 0;
        for (UInt32 k = 0; k < count; ++k) {
            if (size - pos < kFlatItemHeaderSize)
                return false;
            UInt8 const* header = block + pos;
            UInt32 length = GetU32(header + 12);
            pos += kFlatItemHeaderSize;
            if (length > size - pos || length > 0x7FFFFFFFu)
                return false;
            UInt64 key = (static_cast<UInt64>(GetU32(header)) << 32) | GetU32(header + 4);
            SInt32 attributes = static_cast<SInt32>(GetU32(header + 8));
            size_t offset = base + pos;
            pos += length;
            size_t i = Home(key, shift);
            UInt32 slot;
            while ((slot = slots[i]) != 0 && items[slot - 1].mKey != key)
                i = (i + 1) & mask;
            if (slot != 0) {
                CollectionItem& item = items[slot - 1];
                released += item.mLength;
                item.mAttributes = attributes;
                item.mLength = length;
                item.mOffset = offset;
            } else {
                slots[i] = static_cast<UInt32>(n + 1);
                items[n] = CollectionItem(key, attributes, length, offset);
                ++n;
            }
        }
        mCount += n - held;
        held = n;
        dead += released;
        return pos == size;
    }

    void Swap(CollectionIndex& other)
    {
        mSlots.swap(other.mSlots);
        std::swap(mCount, other.mCount);
        std::swap(mShift, other.mShift);
    }

private:
    // Multiplicative (Fibonacci) hashing: the top bits of the product, to
    // which every bit of the key contributes, so that tags (four letters)
    // and ids (small numbers) that differ in few bits still spread. Only
    // for a table that has slots (shift below 64).
    static size_t Home(UInt64 key, unsigned shift)
    {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
    }

    void Place(UInt64 key, size_t position)
    {
        size_t mask = mSlots.size() - 1;
        size_t i = Home(key, mShift);
        while (mSlots[i] != 0)
            i = (i + 1) & mask;
        mSlots[i] = static_cast<UInt32>(position + 1);
    }

    void Rehash(Items const& items, size_t size)
    {
        CollectionIndex fresh;
        fresh.mSlots.assign(size, 0);
        fresh.mShift = 64;
        for (size_t n = size; n > 1; n >>= 1)
            --fresh.mShift;
        for (UInt32 slot : mSlots) {
            if (slot != 0)
                fresh.Place(items[slot - 1].mKey, slot - 1);
        }
        mSlots.swap(fresh.mSlots);
        mShift = fresh.mShift;
    }

    std::vector<UInt32> mSlots;
    size_t mCount = 0;
    // 64 less the number of bits of a slot number.
    unsigned mShift = 64;
};

// Items in their order, each key's position among them, and the values of
// all items one after the other in one store, so that reading a flattened
// collection back costs a few allocations, not one per item. A value that
// grows moves to the end of the store; the space it leaves is counted and
// given back when it outweighs the live values.
//
// Callers mostly look items up in the order they were stored, so a look-up
// first tries the item after the one found last, and hashes only when that
// is not it. That position is a hint, checked against the key before it is
// used: any value is safe, so readers on several threads may overwrite it
// freely (relaxed, never torn).
struct OpaqueCollection {
    std::vector<CollectionItem> mItems;
    CollectionIndex mPositions;
    std::vector<char> mBytes;
    size_t mDead = 0;
    std::atomic<size_t> mNext{0};
};

namespace {

const UInt8 kFlatMagic[4] = {'N', 'U', 'V', 'c'};
const UInt32 kFlatVersion = 1;

// Tries first the item after the one found last, the one after that (the
// reader skipped one) and the one before the last (it went back one), then
// hashes (see OpaqueCollection).
inline CollectionItem* Find(Collection c, CollectionTag tag, SInt32 id, SInt32* index)
{
    UInt64 key = KeyOf(tag, id);
    CollectionItem* items = c->mItems.data();
    size_t count = c->mItems.size();
    size_t found = c->mNext.load(std::memory_order_relaxed);
    if (found < count && items[found].mKey == key) {
    } else if (found + 1 < count && items[found + 1].mKey == key) {
        found += 1;
    } else if (found - 2 < count && items[found - 2].mKey == key) {
        // Below 2, found - 2 wraps round to a number no count reaches.
        found -= 2;
    } else {
        found = c->mPositions.Find(c->mItems, key);
        if (found == CollectionIndex::kNone)
            return NULL;
    }
    c->mNext.store(found + 1, std::memory_order_relaxed);
    if (index != NULL)
        *index = static_cast<SInt32>(found + 1);
    return &items[found];
}

// Throws std::bad_alloc; callers keep the old state when it does.
void PositionsOf(std::vector<CollectionItem> const& items, CollectionIndex& positions)
{
    positions.Reserve(items, items.size());
    for (size_t i = 0; i < items.size(); ++i)
        positions.Insert(items, i);
}

bool Locked(CollectionItem const& item)
{
    return (static_cast<UInt32>(item.mAttributes) & 0x80000000u) != 0;
}

char const* ValueOf(Collection c, CollectionItem const& item)
{
    return c->mBytes.data() + item.mOffset;
}

// Appends the bytes to the store and returns their offset; throws
// std::bad_alloc and leaves the store as it was.
size_t AppendValue(std::vector<char>& store, void const* data, size_t length)
{
    size_t offset = store.size();
    if (length > 0)
        store.insert(store.end(), static_cast<char const*>(data), static_cast<char const*>(data) + length);
    return offset;
}

// Copies the live values into a new store once more than half of the store
// is space left by replaced and removed values. Only an optimisation: when
// there is no memory for it, the store stays as it is.
void CompactValues(Collection c)
{
    if (c->mDead < 4096 || c->mDead * 2 < c->mBytes.size())
        return;
    try {
        std::vector<char> store;
        store.reserve(c->mBytes.size() - c->mDead);
        for (CollectionItem& item : c->mItems)
            item.mOffset = AppendValue(store, ValueOf(c, item), item.mLength);
        c->mBytes.swap(store);
        c->mDead = 0;
    } catch (std::bad_alloc const&) {
    }
}

// Gives the item a new value, in its old place when it fits. Throws
// std::bad_alloc and leaves the item as it was.
void ReplaceValue(Collection c, CollectionItem& item, void const* data, size_t length)
{
    if (length <= item.mLength) {
        if (length > 0)
            std::memmove(c->mBytes.data() + item.mOffset, data, length);
        c->mDead += item.mLength - length;
        item.mLength = static_cast<UInt32>(length);
        return;
    }
    item.mOffset = AppendValue(c->mBytes, data, length);
    c->mDead += item.mLength;
    item.mLength = static_cast<UInt32>(length);
    CompactValues(c);
}

void PutU32(UInt8* out, UInt32 v)
{
    out[0] = static_cast<UInt8>(v & 0xFF);
    out[1] = static_cast<UInt8>((v >> 8) & 0xFF);
    out[2] = static_cast<UInt8>((v >> 16) & 0xFF);
    out[3] = static_cast<UInt8>((v >> 24) & 0xFF);
}

// The size of the flattened form; memFullErr when it would not fit in a Size.
OSErr FlattenedSize(Collection c, Size* byteCount)
{
    size_t size = kFlatHeaderSize;
    for (CollectionItem const& item : c->mItems)
        size += kFlatItemHeaderSize + item.mLength;
    if (size > 0x7FFFFFFFu)
        return memFullErr;
    *byteCount = static_cast<Size>(size);
    return noErr;
}

// Writes the flattened form into room of exactly FlattenedSize bytes.
void FlattenInto(Collection c, void* flattened)
{
    UInt8* at = static_cast<UInt8*>(flattened);
    std::memcpy(at, kFlatMagic, 4);
    PutU32(at + 4, kFlatVersion);
    PutU32(at + 8, static_cast<UInt32>(c->mItems.size()));
    at += kFlatHeaderSize;
    char const* values = c->mBytes.data();
    for (CollectionItem const& item : c->mItems) {
        PutU32(at, TagOf(item));
        PutU32(at + 4, static_cast<UInt32>(IdOf(item)));
        PutU32(at + 8, static_cast<UInt32>(item.mAttributes));
        PutU32(at + 12, item.mLength);
        at += kFlatItemHeaderSize;
        if (item.mLength > 0)
            std::memcpy(at, values + item.mOffset, item.mLength);
        at += item.mLength;
    }
}

}  // namespace

// A collection's items stand for Memory Manager blocks: making one and
// storing a value are allocations the harness can make fail.
Collection NewCollection(void)
{
    if (carbonmemory::InjectedFailure())
        return NULL;
    return new (std::nothrow) OpaqueCollection;
}

void DisposeCollection(Collection c)
{
    delete c;
}

Collection CopyCollection(Collection srcCollection, Collection dstCollection)
{
    if (srcCollection == NULL)
        return NULL;
    Collection dst = dstCollection != NULL ? dstCollection : NewCollection();
    if (dst == NULL)
        return NULL;
    if (dst != srcCollection) {
        try {
            std::vector<CollectionItem> items = srcCollection->mItems;
            CollectionIndex positions = srcCollection->mPositions;
            std::vector<char> bytes = srcCollection->mBytes;
            dst->mItems.swap(items);
            dst->mPositions.Swap(positions);
            dst->mBytes.swap(bytes);
            dst->mDead = srcCollection->mDead;
        } catch (std::bad_alloc const&) {
            if (dstCollection == NULL)
                DisposeCollection(dst);
            return NULL;
        }
    }
    return dst;
}

SInt32 CountCollectionItems(Collection c)
{
    return c != NULL ? static_cast<SInt32>(c->mItems.size()) : 0;
}

OSErr AddCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 itemSize,
                        const void* itemData)
{
    if (c == NULL || itemSize < 0 || (itemData == NULL && itemSize > 0))
        return paramErr;
    size_t length = itemData != NULL ? static_cast<size_t>(itemSize) : 0;
    CollectionItem* item = Find(c, tag, id, NULL);
    if (item != NULL) {
        if (Locked(*item))
            return collectionItemLockedErr;
        if (carbonmemory::InjectedFailure())
            return memFullErr;
        try {
            ReplaceValue(c, *item, itemData, length);
        } catch (std::bad_alloc const&) {
            return memFullErr;
        }
        return noErr;
    }
    if (carbonmemory::InjectedFailure())
        return memFullErr;
    size_t stored = c->mBytes.size();
    try {
        size_t offset = AppendValue(c->mBytes, itemData, length);
        c->mItems.push_back(CollectionItem(KeyOf(tag, id), 0, static_cast<UInt32>(length), offset));
        try {
            c->mPositions.Insert(c->mItems, c->mItems.size() - 1);
        } catch (std::bad_alloc const&) {
            c->mItems.pop_back();
            throw;
        }
    } catch (std::bad_alloc const&) {
        c->mBytes.resize(stored);
        return memFullErr;
    }
    return noErr;
}

OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize, void* itemData)
{
    if (c == NULL)
        return paramErr;
    CollectionItem* item = Find(c, tag, id, NULL);
    if (item == NULL)
        return collectionItemNotFoundErr;
    if (itemData != NULL && item->mLength > 0)
        std::memcpy(itemData, ValueOf(c, *item), item->mLength);
    if (itemSize != NULL)
        *itemSize = static_cast<SInt32>(item->mLength);
    return noErr;
}

OSErr NUVGetCollectionItemBytes(Collection c, CollectionTag tag, SInt32 id, const void** itemData, SInt32* itemSize)
{
    if (c == NULL)
        return paramErr;
    CollectionItem* item = Find(c, tag, id, NULL);
    if (item == NULL)
        return collectionItemNotFoundErr;
    if (itemData != NULL)
        *itemData = ValueOf(c, *item);
    if (itemSize != NULL)
        *itemSize = static_cast<SInt32>(item->mLength);
    return noErr;
}

OSErr NUVFindFirstCollectionTag(Collection c, SInt32 id, const CollectionTag* tags, SInt32 count, SInt32* which)
{
    if (c == NULL || (tags == NULL && count > 0))
        return paramErr;
    // Most of the tags tried have no item under the id, which only the
    // index can tell: it is asked straight away.
    for (SInt32 i = 0; i < count; ++i) {
        size_t found = c->mPositions.Find(c->mItems, KeyOf(tags[i], id));
        if (found != CollectionIndex::kNone) {
            c->mNext.store(found + 1, std::memory_order_relaxed);
            if (which != NULL)
                *which = i;
            return noErr;
        }
    }
    return collectionItemNotFoundErr;
}

OSErr RemoveCollectionItem(Collection c, CollectionTag tag, SInt32 id)
{
    if (c == NULL)
        return paramErr;
    SInt32 index = 0;
    CollectionItem* item = Find(c, tag, id, &index);
    if (item == NULL)
        return collectionItemNotFoundErr;
    if (Locked(*item))
        return collectionItemLockedErr;
    try {
        std::vector<CollectionItem> items = c->mItems;
        items.erase(items.begin() + (index - 1));
        CollectionIndex positions;
        PositionsOf(items, positions);
        c->mDead += item->mLength;
        c->mItems.swap(items);
        c->mPositions.Swap(positions);
    } catch (std::bad_alloc const&) {
        return memFullErr;
    }
    CompactValues(c);
    return noErr;
}

OSErr ReplaceIndexedCollectionItem(Collection c, SInt32 index, SInt32 itemSize, const void* itemData)
{
    if (c == NULL || itemSize < 0 || (itemData == NULL && itemSize > 0))
        return paramErr;
    if (index < 1 || static_cast<size_t>(index) > c->mItems.size())
        return collectionIndexRangeErr;
    CollectionItem& item = c->mItems[index - 1];
    if (Locked(item))
        return collectionItemLockedErr;
    if (carbonmemory::InjectedFailure())
        return memFullErr;
    try {
        ReplaceValue(c, item, itemData, itemData != NULL ? static_cast<size_t>(itemSize) : 0);
    } catch (std::bad_alloc const&) {
        return memFullErr;
    }
    return noErr;
}

OSErr SetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, SInt32 whichAttributes,
                            SInt32 newAttributes)
{
    if (c == NULL)
        return paramErr;
    CollectionItem* item = Find(c, tag, id, NULL);
    if (item == NULL)
        return collectionItemNotFoundErr;
    UInt32 which = static_cast<UInt32>(whichAttributes);
    UInt32 bits = (static_cast<UInt32>(item->mAttributes) & ~which) |
                  (static_cast<UInt32>(newAttributes) & which);
    item->mAttributes = static_cast<SInt32>(bits);
    return noErr;
}

OSErr GetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, SInt32* index,
                            SInt32* itemSize, SInt32* attributes)
{
    if (c == NULL)
        return paramErr;
    SInt32 found = 0;
    CollectionItem* item = Find(c, tag, id, &found);
    if (item == NULL)
        return collectionItemNotFoundErr;
    if (index != NULL)
        *index = found;
    if (itemSize != NULL)
        *itemSize = static_cast<SInt32>(item->mLength);
    if (attributes != NULL)
        *attributes = item->mAttributes;
    return noErr;
}

OSErr GetIndexedCollectionItemInfo(Collection c, SInt32 index, CollectionTag* tag, SInt32* id,
                                   SInt32* itemSize, SInt32* attributes)
{
    if (c == NULL)
        return paramErr;
    if (index < 1 || static_cast<size_t>(index) > c->mItems.size())
        return collectionIndexRangeErr;
    CollectionItem const& item = c->mItems[index - 1];
    if (tag != NULL)
        *tag = TagOf(item);
    if (id != NULL)
        *id = IdOf(item);
    if (itemSize != NULL)
        *itemSize = static_cast<SInt32>(item.mLength);
    if (attributes != NULL)
        *attributes = item.mAttributes;
    return noErr;
}

OSErr FlattenCollectionToHdl(Collection c, Handle flattened)
{
    if (c == NULL || flattened == NULL)
        return paramErr;
    Size size = 0;
    OSErr err = FlattenedSize(c, &size);
    if (err != noErr)
        return err;
    SetHandleSize(flattened, size);
    err = MemError();
    if (err != noErr)
        return err;
    FlattenInto(c, *flattened);
    return noErr;
}

void NUVTrimCollection(Collection c)
{
    if (c == NULL)
        return;
    // shrink_to_fit keeps the vector as it was when the copy cannot be made.
    c->mItems.shrink_to_fit();
    c->mBytes.shrink_to_fit();
}

OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened)
{
    if (c == NULL || flattened == NULL || *flattened == NULL)
        return paramErr;
    Size total = GetHandleSize(flattened);
    if (MemError() != noErr)
        return MemError();
    return NUVUnflattenCollectionFromBytes(c, *flattened, total);
}

OSErr NUVUnflattenCollectionFromBytes(Collection c, const void* flattened, Size byteCount)
{
    if (c == NULL || flattened == NULL || byteCount < 0)
        return paramErr;
    UInt8 const* p = static_cast<UInt8 const*>(flattened);
    size_t size = static_cast<size_t>(byteCount);
    if (size < kFlatHeaderSize || std::memcmp(p, kFlatMagic, 4) != 0 || GetU32(p + 4) != kFlatVersion)
        return collectionVersionErr;
    UInt32 count = GetU32(p + 8);
    // Every item needs its header, so a count the block cannot hold is corrupt.
    if (count > (size - kFlatHeaderSize) / kFlatItemHeaderSize)
        return paramErr;

    // A bad block is refused before anything is taken from it. Into a store
    // that holds items, the framing is walked first, because a locked item
    // that would be replaced refuses the whole block too; into an empty one
    // the framing is checked as the items are read.
    size_t pos = kFlatHeaderSize;
    if (!c->mItems.empty()) {
        for (UInt32 i = 0; i < count; ++i) {
            if (size - pos < kFlatItemHeaderSize)
                return paramErr;
            UInt32 length = GetU32(p + pos + 12);
            if (length > 0x7FFFFFFFu || length > size - pos - kFlatItemHeaderSize)
                return paramErr;
            pos += kFlatItemHeaderSize + length;
        }
        if (pos != size)
            return paramErr;
        pos = kFlatHeaderSize;
        for (UInt32 i = 0; i < count; ++i) {
            CollectionItem* existing = Find(c, GetU32(p + pos), static_cast<SInt32>(GetU32(p + pos + 4)), NULL);
            if (existing != NULL && Locked(*existing))
                return collectionItemLockedErr;
            pos += kFlatItemHeaderSize + GetU32(p + pos + 12);
        }
    }

    // Merged into copies, which replace the collection's lists only when all
    // of the block is in: a store never holds half a block.
    try {
        size_t held = c->mItems.size();
        std::vector<CollectionItem> merged;
        merged.reserve(held + count);
        merged.assign(c->mItems.begin(), c->mItems.end());
        // Room for every item of the block, written as they are read (no
        // item is set twice) and cut back to those the block adds.
        merged.resize(held + count);
        CollectionIndex positions = c->mPositions;
        positions.Reserve(merged, held + count);
        // The whole block follows the values held, copied in one piece: each
        // value stays where it stands in the block, and the headers between
        // them are bytes no item points at (not counted as space left by
        // values; a compaction drops them with the rest).
        size_t base = c->mBytes.size();
        std::vector<char> bytes;
        bytes.reserve(base + size);
        bytes.assign(c->mBytes.begin(), c->mBytes.end());
        bytes.insert(bytes.end(), reinterpret_cast<char const*>(p), reinterpret_cast<char const*>(p) + size);
        size_t dead = c->mDead;
        if (!positions.Merge(p, size, count, base, merged.data(), held, dead))
            return paramErr;
        merged.resize(held);
        c->mItems.swap(merged);
        c->mPositions.Swap(positions);
        c->mBytes.swap(bytes);
        c->mDead = dead;
        CompactValues(c);
    } catch (std::bad_alloc const&) {
        return memFullErr;
    }
    return noErr;
}
