// Collection Manager of the substitute Carbon platform.
//
// A collection holds items keyed by (tag, id), each a byte string of any
// length with 32 attribute bits. Items keep the order in which they were first
// added and are indexed from 1 in that order; adding an item under an existing
// key replaces its value in place. The flattened form is this platform's own
// (see platform/docs/carbon.md); unflattening checks every length and count
// and merges nothing from a block that fails.
#ifndef NUV_CARBON_COLLECTIONS_H
#define NUV_CARBON_COLLECTIONS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/MacMemory.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueCollection* Collection;
typedef FourCharCode CollectionTag;

enum {
    collectionItemLockedErr = -5750,
    collectionItemNotFoundErr = -5751,
    collectionIndexRangeErr = -5752,
    collectionVersionErr = -5753
};

enum {
    kCollectionLockBit = 31,
    kCollectionLockMask = (SInt32)0x80000000,
    kCollectionAllAttributes = (SInt32)0xFFFFFFFF
};

// NULL when there is no memory.
NUV_EXPORT Collection NewCollection(void);
NUV_EXPORT void DisposeCollection(Collection c);
// Replaces the items of dstCollection by copies of srcCollection's; when
// dstCollection is NULL a new collection is made. Returns the destination,
// NULL on failure.
NUV_EXPORT Collection CopyCollection(Collection srcCollection, Collection dstCollection);
NUV_EXPORT SInt32 CountCollectionItems(Collection c);

// Adds or replaces (keeping its place) the item; collectionItemLockedErr when
// the existing item is locked, paramErr for a negative size or NULL data with
// a positive size.
NUV_EXPORT OSErr AddCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 itemSize,
                                   const void* itemData);
// itemSize (may be NULL) receives the item's size; with itemData the whole
// value is copied. A missing item gives collectionItemNotFoundErr and leaves
// *itemSize untouched.
NUV_EXPORT OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize,
                                   void* itemData);
// This platform's own: the item's stored value in place and its size, in one
// look-up. The value stays valid until the collection next changes. A
// missing item gives collectionItemNotFoundErr and leaves both outputs
// untouched.
NUV_EXPORT OSErr NUVGetCollectionItemBytes(Collection c, CollectionTag tag, SInt32 id, const void** itemData,
                                           SInt32* itemSize);
// This platform's own: which of `count` tags, tried in their order, has an
// item under the id; its 0-based place in *which. collectionItemNotFoundErr
// (and *which untouched) when none has.
NUV_EXPORT OSErr NUVFindFirstCollectionTag(Collection c, SInt32 id, const CollectionTag* tags, SInt32 count,
                                           SInt32* which);
NUV_EXPORT OSErr RemoveCollectionItem(Collection c, CollectionTag tag, SInt32 id);
// Replaces the value of the item at the 1-based index, keeping key and place.
NUV_EXPORT OSErr ReplaceIndexedCollectionItem(Collection c, SInt32 index, SInt32 itemSize,
                                              const void* itemData);
// Sets the bits of whichAttributes to those of newAttributes.
NUV_EXPORT OSErr SetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id,
                                       SInt32 whichAttributes, SInt32 newAttributes);
// Any output may be NULL.
NUV_EXPORT OSErr GetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, SInt32* index,
                                       SInt32* itemSize, SInt32* attributes);
NUV_EXPORT OSErr GetIndexedCollectionItemInfo(Collection c, SInt32 index, CollectionTag* tag,
                                              SInt32* id, SInt32* itemSize, SInt32* attributes);

// Resizes `flattened` to the flattened form of the collection.
NUV_EXPORT OSErr FlattenCollectionToHdl(Collection c, Handle flattened);
// Merges the items of a flattened collection into c (same key: replaced in
// place, others appended). A block that is truncated or corrupt gives
// collectionVersionErr (bad header) or paramErr (bad lengths or counts) and
// changes nothing.
NUV_EXPORT OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened);
// This platform's own: the same merge from `byteCount` bytes that need not
// sit in a handle (read in place, copied into the collection), with the same
// statuses; paramErr for NULL bytes or a negative count.
NUV_EXPORT OSErr NUVUnflattenCollectionFromBytes(Collection c, const void* flattened, Size byteCount);
// This platform's own: gives back the room the collection holds beyond its
// items and values (what it keeps for growth), so that a collection about to
// be flattened for the last time is not held with that room beside its
// flattened copy. The items are unchanged; without memory for the smaller
// copies, the collection stays as it is.
NUV_EXPORT void NUVTrimCollection(Collection c);

NUV_EXTERN_C_END

#endif
