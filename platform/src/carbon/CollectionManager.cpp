// Collection Manager: items keyed by (tag, id) in insertion order.
//
// Flattened form (all numbers little-endian, written byte by byte):
//   'NUVc' (4 bytes, the characters in this order), version UInt32 = 1,
//   item count UInt32, then per item: tag UInt32, id SInt32,
//   attributes UInt32, size UInt32, then size bytes of value.
// The block ends exactly after the last item.
#include <Carbon/Collections.h>

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

struct CollectionItem {
    CollectionTag mTag;
    SInt32 mId;
    SInt32 mAttributes;
    std::string mValue;
};

// Items in their order, and each key's position among them.
struct OpaqueCollection {
    std::vector<CollectionItem> mItems;
    std::unordered_map<UInt64, size_t> mPositions;
};

namespace {

const UInt8 kFlatMagic[4] = {'N', 'U', 'V', 'c'};
const UInt32 kFlatVersion = 1;
const size_t kFlatHeaderSize = 12;
const size_t kFlatItemHeaderSize = 16;

UInt64 KeyOf(CollectionTag tag, SInt32 id)
{
    return (static_cast<UInt64>(tag) << 32) | static_cast<UInt32>(id);
}

CollectionItem* Find(Collection c, CollectionTag tag, SInt32 id, SInt32* index)
{
    auto found = c->mPositions.find(KeyOf(tag, id));
    if (found == c->mPositions.end())
        return NULL;
    if (index != NULL)
        *index = static_cast<SInt32>(found->second + 1);
    return &c->mItems[found->second];
}

// Throws std::bad_alloc; callers keep the old state when it does.
std::unordered_map<UInt64, size_t> PositionsOf(std::vector<CollectionItem> const& items)
{
    std::unordered_map<UInt64, size_t> positions;
    positions.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        positions[KeyOf(items[i].mTag, items[i].mId)] = i;
    return positions;
}

bool Locked(CollectionItem const& item)
{
    return (static_cast<UInt32>(item.mAttributes) & 0x80000000u) != 0;
}

void PutU32(std::string& out, UInt32 v)
{
    char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.append(bytes, 4);
}

UInt32 GetU32(UInt8 const* p)
{
    return static_cast<UInt32>(p[0]) | (static_cast<UInt32>(p[1]) << 8) |
           (static_cast<UInt32>(p[2]) << 16) | (static_cast<UInt32>(p[3]) << 24);
}

}  // namespace

Collection NewCollection(void)
{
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
            std::unordered_map<UInt64, size_t> positions = srcCollection->mPositions;
            dst->mItems.swap(items);
            dst->mPositions.swap(positions);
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
    try {
        std::string value(static_cast<char const*>(itemData), itemData != NULL ? itemSize : 0);
        CollectionItem* item = Find(c, tag, id, NULL);
        if (item != NULL) {
            if (Locked(*item))
                return collectionItemLockedErr;
            item->mValue.swap(value);
            return noErr;
        }
        CollectionItem added = {tag, id, 0, std::string()};
        added.mValue.swap(value);
        c->mItems.push_back(added);
        try {
            c->mPositions[KeyOf(tag, id)] = c->mItems.size() - 1;
        } catch (std::bad_alloc const&) {
            c->mItems.pop_back();
            throw;
        }
    } catch (std::bad_alloc const&) {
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
    if (itemData != NULL && !item->mValue.empty())
        std::memcpy(itemData, item->mValue.data(), item->mValue.size());
    if (itemSize != NULL)
        *itemSize = static_cast<SInt32>(item->mValue.size());
    return noErr;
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
        std::unordered_map<UInt64, size_t> positions = PositionsOf(items);
        c->mItems.swap(items);
        c->mPositions.swap(positions);
    } catch (std::bad_alloc const&) {
        return memFullErr;
    }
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
    try {
        item.mValue.assign(static_cast<char const*>(itemData), itemData != NULL ? itemSize : 0);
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
        *itemSize = static_cast<SInt32>(item->mValue.size());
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
        *tag = item.mTag;
    if (id != NULL)
        *id = item.mId;
    if (itemSize != NULL)
        *itemSize = static_cast<SInt32>(item.mValue.size());
    if (attributes != NULL)
        *attributes = item.mAttributes;
    return noErr;
}

OSErr FlattenCollectionToHdl(Collection c, Handle flattened)
{
    if (c == NULL || flattened == NULL)
        return paramErr;
    std::string bytes;
    try {
        bytes.append(reinterpret_cast<char const*>(kFlatMagic), 4);
        PutU32(bytes, kFlatVersion);
        PutU32(bytes, static_cast<UInt32>(c->mItems.size()));
        for (CollectionItem const& item : c->mItems) {
            PutU32(bytes, item.mTag);
            PutU32(bytes, static_cast<UInt32>(item.mId));
            PutU32(bytes, static_cast<UInt32>(item.mAttributes));
            PutU32(bytes, static_cast<UInt32>(item.mValue.size()));
            bytes.append(item.mValue);
        }
    } catch (std::bad_alloc const&) {
        return memFullErr;
    }
    if (bytes.size() > 0x7FFFFFFFu)
        return memFullErr;
    SetHandleSize(flattened, static_cast<Size>(bytes.size()));
    OSErr err = MemError();
    if (err != noErr)
        return err;
    std::memcpy(*flattened, bytes.data(), bytes.size());
    return noErr;
}

OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened)
{
    if (c == NULL || flattened == NULL || *flattened == NULL)
        return paramErr;
    Size total = GetHandleSize(flattened);
    if (MemError() != noErr)
        return MemError();
    UInt8 const* p = reinterpret_cast<UInt8 const*>(*flattened);
    size_t size = static_cast<size_t>(total);
    if (size < kFlatHeaderSize || std::memcmp(p, kFlatMagic, 4) != 0 || GetU32(p + 4) != kFlatVersion)
        return collectionVersionErr;
    UInt32 count = GetU32(p + 8);
    size_t pos = kFlatHeaderSize;
    // Every item needs its header, so a count the block cannot hold is corrupt.
    if (count > (size - pos) / kFlatItemHeaderSize)
        return paramErr;

    std::vector<CollectionItem> read;
    try {
        read.reserve(count);
        for (UInt32 i = 0; i < count; ++i) {
            if (size - pos < kFlatItemHeaderSize)
                return paramErr;
            CollectionItem item;
            item.mTag = GetU32(p + pos);
            item.mId = static_cast<SInt32>(GetU32(p + pos + 4));
            item.mAttributes = static_cast<SInt32>(GetU32(p + pos + 8));
            UInt32 length = GetU32(p + pos + 12);
            pos += kFlatItemHeaderSize;
            if (length > 0x7FFFFFFFu || length > size - pos)
                return paramErr;
            item.mValue.assign(reinterpret_cast<char const*>(p + pos), length);
            pos += length;
            read.push_back(item);
        }
        if (pos != size)
            return paramErr;

        // Merge only when every item can be taken: a locked item that would
        // be replaced refuses the whole block.
        for (CollectionItem const& item : read) {
            CollectionItem* existing = Find(c, item.mTag, item.mId, NULL);
            if (existing != NULL && Locked(*existing))
                return collectionItemLockedErr;
        }
        std::vector<CollectionItem> merged = c->mItems;
        std::unordered_map<UInt64, size_t> positions = c->mPositions;
        for (CollectionItem& item : read) {
            UInt64 key = KeyOf(item.mTag, item.mId);
            auto found = positions.find(key);
            if (found != positions.end()) {
                merged[found->second].mValue.swap(item.mValue);
                merged[found->second].mAttributes = item.mAttributes;
            } else {
                merged.push_back(item);
                positions[key] = merged.size() - 1;
            }
        }
        c->mItems.swap(merged);
        c->mPositions.swap(positions);
    } catch (std::bad_alloc const&) {
        return memFullErr;
    }
    return noErr;
}
