// Print tickets: typed top-level items, process-wide 32-bit handles, and the
// XML property-list form in which the host keeps a job's print settings.
#include "print/PrintInternal.h"
#include "cf/CFRuntime.h"

#include <map>
#include <unordered_map>
#include <vector>

namespace {

// Keeps a table of live tickets and a second table from handle to ticket, and answers a call on a
// ticket only after finding its pointer in the first. PMTicketCreate enters a ticket in both
// tables, and the destructor takes it out. Readers go through FindItem, while the setters meet in
// SetTyped and StoreItem, which apply the type check and the item lock. Saving copies the items
// into nested dictionaries and writes them as XML; loading parses and checks such XML first and
// replaces the ticket's items only if all of it fits. The tables, the handle counter and the items
// share the one recursive print lock.
struct TicketItem {
    CFStringRef key;     // retained
    CFStringRef client;  // retained
    CFTypeRef value;     // retained
    // A locked item can be neither replaced by StoreItem nor removed by PMTicketRemoveItem.
    // ClearItems does not look at this flag, so loading saved settings replaces locked items too.
    bool locked;
};

CFTypeID TicketTypeID()
{
    // A function-local static registers the type once, on first use, even when several threads
    // arrive together.
    static CFTypeID sID = NUVCFRegisterType("PMTicket");
    return sID;
}

} // namespace

// The object holds no lock of its own; code that touches mItems must hold NUVPrintLock(). Being
// constructed does not make a ticket live: IsLive knows it only after PMTicketCreate has put it in
// the tables.
struct OpaquePMTicketRef : public CFObject {
    OpaquePMTicketRef(CFStringRef type, SInt32 handle);
    ~OpaquePMTicketRef() override;
    std::string Describe() const override;

    void ClearItems();

    CFStringRef mType;  // retained copy
    // Must stay the number under which TicketHandles() lists the ticket, because the destructor
    // erases that entry by it.
    SInt32 mHandle;
    // Keyed by the UTF-8 text of the key, which also gives the listing order.
    std::map<std::string, TicketItem> mItems;
};

namespace {

// Live tickets and their handles; guarded by NUVPrintLock().
std::unordered_map<const OpaquePMTicketRef*, SInt32>& LiveTickets()
{
    static std::unordered_map<const OpaquePMTicketRef*, SInt32> sLive;
    return sLive;
}

// The reverse of LiveTickets(): the two tables must gain and lose a ticket together. The pointers
// here hold no reference, so an entry does not keep its ticket alive.
std::unordered_map<SInt32, OpaquePMTicketRef*>& TicketHandles()
{
    static std::unordered_map<SInt32, OpaquePMTicketRef*> sHandles;
    return sHandles;
}

SInt32 gLastHandle = 0;

// A handle no live ticket has; never 0 (0 in the session data means "none").
SInt32 NextHandle()
{
    auto& handles = TicketHandles();
    for (;;) {
        gLastHandle = gLastHandle == INT32_MAX ? 1 : gLastHandle + 1;
        if (handles.find(gLastHandle) == handles.end())
            return gLastHandle;
    }
}

// Only compares the pointer with the table and does not read through it, so it must come before
// any access to the ticket's fields. The answer holds only while the caller keeps the lock.
bool IsLive(PMTicketRef ticket)
{
    return ticket != NULL && LiveTickets().count(ticket) != 0;
}

bool IsTopLevel(UInt32 nodeIndex1, UInt32 nodeIndex2)
{
    return nodeIndex1 == kPMTopLevel && nodeIndex2 == kPMTopLevel;
}

// Keys of the saved form; made at use, not during static initialisation,
// when the CF string table may not exist yet.
#define kXMLTypeKey CFSTR("PMTicketType")
#define kXMLItemsKey CFSTR("PMTicketItems")
#define kXMLClientKey CFSTR("PMTicketClient")
#define kXMLValueKey CFSTR("PMTicketValue")
#define kXMLLockedKey CFSTR("PMTicketLocked")

// Looks the item up; the status tells why there is none.
OSStatus FindItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, TicketItem** item)
{
    *item = NULL;
    if (!IsLive(ticket))
        return kPMInvalidTicket;
    if (!IsTopLevel(nodeIndex1, nodeIndex2) || !NUVPrintIsString(key))
        return paramErr;
    // The match is by the key's text, so two different string objects with the same characters
    // find the same item.
    auto it = ticket->mItems.find(NUVCFStringToUTF8(key));
    if (it == ticket->mItems.end())
        return kPMKeyNotFound;
    *item = &it->second;
    return noErr;
}

// Shared by the typed getters. The value comes back without an extra reference: it belongs to the
// ticket, and a caller that needs it beyond the next set, remove or load must retain it. An item
// of another type gives kPMInvalidValue, which tells it apart from a missing key.
OSStatus GetTyped(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFTypeID type, CFTypeRef* value)
{
    if (value == NULL)
        return paramErr;
    *value = NULL;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    TicketItem* item = NULL;
    OSStatus status = FindItem(ticket, n1, n2, key, &item);
    if (status != noErr)
        return status;
    if (CFGetTypeID(item->value) != type)
        return kPMInvalidValue;
    *value = item->value;
    return noErr;
}

// Stores the value under the key (all arguments already checked).
OSStatus StoreItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef value, bool locked)
{
    std::string name = NUVCFStringToUTF8(key);
    auto it = ticket->mItems.find(name);
    if (it != ticket->mItems.end()) {
        TicketItem& old = it->second;
        // Tested before any reference changes hands, so a refused set leaves the item as it was.
        // There is no way round it for the client that set the lock either, as the client is not
        // compared.
        if (old.locked)
            return kPMItemIsLocked;
        // Retain the new objects before releasing the old ones: a caller may set the very object
        // the item already holds, and if the item had the last reference, releasing first would
        // destroy it. The stored key stays, since its text is the same.
        CFRetain(value);
        CFRetain(clientID);
        CFRelease(old.value);
        CFRelease(old.client);
        old.value = value;
        old.client = clientID;
        old.locked = locked;
        return noErr;
    }
    // The item owns a copy of the key, so later changes to a mutable string passed by the caller
    // cannot make it differ from the map's own key text.
    CFStringRef keyCopy = CFStringCreateCopy(kCFAllocatorDefault, key);
    if (keyCopy == NULL)
        return memFullErr;
    CFRetain(value);
    CFRetain(clientID);
    ticket->mItems[name] = TicketItem{ keyCopy, clientID, value, locked };
    return noErr;
}

// Shared by the setters. A dead ticket is reported before bad arguments, and those before a wrong
// type. A type of 0 means that the value's type is not checked here; PMTicketSetItem uses that
// after its own test. The caller keeps its reference to the value, as StoreItem takes a separate
// one.
OSStatus SetTyped(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef value, CFTypeID type, Boolean locked)
{
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLive(ticket))
        return kPMInvalidTicket;
    if (!NUVPrintIsString(clientID) || !NUVPrintIsString(key) || value == NULL)
        return paramErr;
    if (type != 0 && CFGetTypeID(value) != type)
        return kPMInvalidValue;
    return StoreItem(ticket, clientID, key, value, locked != 0);
}

// Accepts the seven CF types listed below. Only the outer object is tested, not what an array or
// dictionary contains.
bool IsPropertyListValue(CFTypeRef value)
{
    if (value == NULL)
        return false;
    CFTypeID t = CFGetTypeID(value);
    return t == CFStringGetTypeID() || t == CFDataGetTypeID() || t == CFNumberGetTypeID() || t == CFBooleanGetTypeID()
        || t == CFDateGetTypeID() || t == CFArrayGetTypeID() || t == CFDictionaryGetTypeID();
}

} // namespace

// The lock has to be recursive because calls nest: PMTicketGetSInt32 holds it while GetTyped takes
// it again, and the ticket's destructor may run on a thread that already has it.
std::recursive_mutex& NUVPrintLock()
{
    static std::recursive_mutex sLock;
    return sLock;
}

// The cast serves only to form the table key, and the object is not read, so a pointer to some
// other kind of object simply gives false.
bool NUVPrintIsLiveTicket(const void* object)
{
    return object != NULL && LiveTickets().count(static_cast<const OpaquePMTicketRef*>(object)) != 0;
}

bool NUVPrintIsString(CFTypeRef value)
{
    return value != NULL && CFGetTypeID(value) == CFStringGetTypeID();
}

// Takes over the caller's reference to the type string without retaining it; the destructor
// releases it. Putting the ticket in the tables is left to PMTicketCreate.
OpaquePMTicketRef::OpaquePMTicketRef(CFStringRef type, SInt32 handle)
    : CFObject(TicketTypeID()), mType(type), mHandle(handle)
{
}

OpaquePMTicketRef::~OpaquePMTicketRef()
{
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    // The ticket must leave both tables before its memory goes, since IsLive and
    // PMTicketFromHandle judge by them alone. From here on NextHandle may give the handle out
    // again.
    LiveTickets().erase(this);
    TicketHandles().erase(mHandle);
    ClearItems();
    if (mType != NULL)
        CFRelease(mType);
}

// Gives back the three references each item holds, then empties the map so that no released
// pointer stays behind. The destructor and PMTicketLoadXMLData both call it with the lock held.
void OpaquePMTicketRef::ClearItems()
{
    for (auto& entry : mItems) {
        CFRelease(entry.second.key);
        CFRelease(entry.second.client);
        CFRelease(entry.second.value);
    }
    mItems.clear();
}

std::string OpaquePMTicketRef::Describe() const
{
    return "<PMTicket " + NUVCFStringToUTF8(mType) + " #" + std::to_string(mHandle) + ">";
}

// The allocator argument is ignored in favour of the default one. The output is set to NULL before
// the type is checked, so a failed call does not leave an old pointer in it.
OSStatus PMTicketCreate(CFAllocatorRef, CFStringRef ticketType, PMTicketRef* newTicket)
{
    if (newTicket == NULL)
        return paramErr;
    *newTicket = NULL;
    if (!NUVPrintIsString(ticketType))
        return paramErr;
    CFStringRef type = CFStringCreateCopy(kCFAllocatorDefault, ticketType);
    if (type == NULL)
        return memFullErr;
    // Held from choosing the handle until both tables have the ticket, so other threads see it
    // either fully registered or not at all.
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    SInt32 handle = NextHandle();
    OpaquePMTicketRef* ticket = new OpaquePMTicketRef(type, handle);
    LiveTickets()[ticket] = handle;
    TicketHandles()[handle] = ticket;
    *newTicket = ticket;
    return noErr;
}

OSStatus PMTicketRetain(PMTicketRef ticket)
{
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLive(ticket))
        return kPMInvalidTicket;
    CFRetain(ticket);
    return noErr;
}

OSStatus PMTicketRelease(PMTicketRef ticket)
{
    {
        std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
        if (!IsLive(ticket))
            return kPMInvalidTicket;
    }
    CFRelease(ticket);
    return noErr;
}

// The type string is handed out without an extra reference and belongs to the ticket; retain it if
// it must outlive the ticket.
OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef* ticketType)
{
    if (ticketType == NULL)
        return paramErr;
    *ticketType = NULL;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLive(ticket))
        return kPMInvalidTicket;
    *ticketType = ticket->mType;
    return noErr;
}

OSStatus PMTicketGetHandle(PMTicketRef ticket, SInt32* handle)
{
    if (handle == NULL)
        return paramErr;
    *handle = 0;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLive(ticket))
        return kPMInvalidTicket;
    *handle = ticket->mHandle;
    return noErr;
}

// Returns the ticket without retaining it. An unknown handle and 0 both give kPMInvalidTicket.
OSStatus PMTicketFromHandle(SInt32 handle, PMTicketRef* ticket)
{
    if (ticket == NULL)
        return paramErr;
    *ticket = NULL;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    auto it = TicketHandles().find(handle);
    if (handle == 0 || it == TicketHandles().end())
        return kPMInvalidTicket;
    *ticket = it->second;
    return noErr;
}

// Session data holds a ticket as a CF number carrying its handle. A missing object, one that is
// not a number, or a number that cannot be read as 32 bits gives kPMInvalidValue; a readable
// number that names no live ticket gives kPMInvalidTicket.
OSStatus PMTicketFromSessionData(CFNumberRef number, PMTicketRef* ticket)
{
    if (ticket == NULL)
        return paramErr;
    *ticket = NULL;
    if (number == NULL || CFGetTypeID(number) != CFNumberGetTypeID())
        return kPMInvalidValue;
    SInt32 handle = 0;
    if (!CFNumberGetValue(number, kCFNumberSInt32Type, &handle))
        return kPMInvalidValue;
    return PMTicketFromHandle(handle, ticket);
}

OSStatus PMTicketGetItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFTypeRef* item)
{
    if (item == NULL)
        return paramErr;
    *item = NULL;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    TicketItem* found = NULL;
    OSStatus status = FindItem(ticket, nodeIndex1, nodeIndex2, key, &found);
    if (status == noErr)
        *item = found->value;
    return status;
}

// Takes any property-list type, so that the item can be written by PMTicketCreateXMLData.
OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item, Boolean locked)
{
    {
        std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
        // A dead ticket or a NULL item passes this test on purpose of order: SetTyped then reports
        // kPMInvalidTicket or paramErr rather than kPMInvalidValue.
        if (IsLive(ticket) && item != NULL && !IsPropertyListValue(item))
            return kPMInvalidValue;
    }
    return SetTyped(ticket, clientID, key, item, 0, locked);
}

OSStatus PMTicketRemoveItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key)
{
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    TicketItem* found = NULL;
    OSStatus status = FindItem(ticket, nodeIndex1, nodeIndex2, key, &found);
    if (status != noErr)
        return status;
    if (found->locked)
        return kPMItemIsLocked;
    CFRelease(found->key);
    CFRelease(found->client);
    CFRelease(found->value);
    ticket->mItems.erase(NUVCFStringToUTF8(key));
    return noErr;
}

// A missing key is an ordinary answer here: noErr with false. Other failures, such as a dead
// ticket or a nested node, are still returned as errors.
OSStatus PMTicketContainsItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, Boolean* contains)
{
    if (contains == NULL)
        return paramErr;
    *contains = false;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    TicketItem* found = NULL;
    OSStatus status = FindItem(ticket, nodeIndex1, nodeIndex2, key, &found);
    if (status == kPMKeyNotFound)
        return noErr;
    if (status == noErr)
        *contains = true;
    return status;
}

OSStatus PMTicketGetLockedState(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, Boolean* locked)
{
    if (locked == NULL)
        return paramErr;
    *locked = false;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    TicketItem* found = NULL;
    OSStatus status = FindItem(ticket, nodeIndex1, nodeIndex2, key, &found);
    if (status == noErr)
        *locked = found->locked;
    return status;
}

// Takes no node indexes and so asks FindItem for the top level. The client string is returned
// without an extra reference.
OSStatus PMTicketGetItemClient(PMTicketRef ticket, CFStringRef key, CFStringRef* clientID)
{
    if (clientID == NULL)
        return paramErr;
    *clientID = NULL;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    TicketItem* found = NULL;
    OSStatus status = FindItem(ticket, kPMTopLevel, kPMTopLevel, key, &found);
    if (status == noErr)
        *clientID = found->client;
    return status;
}

// The caller owns the returned array and must release it. The array retains the keys, so they stay
// valid after their items are removed. They come in the byte order of their UTF-8 text, so "Zebra"
// stands before "apple"; a ticket with no items gives an empty array.
OSStatus PMTicketCopyItemKeys(PMTicketRef ticket, CFArrayRef* keys)
{
    if (keys == NULL)
        return paramErr;
    *keys = NULL;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLive(ticket))
        return kPMInvalidTicket;
    std::vector<const void*> values;
    values.reserve(ticket->mItems.size());
    for (auto& entry : ticket->mItems)
        values.push_back(entry.second.key);
    CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values.data(), (CFIndex)values.size(), &kCFTypeArrayCallBacks);
    if (array == NULL)
        return memFullErr;
    *keys = array;
    return noErr;
}

// This and the other CF getters differ only in the type they demand. GetTyped does the NULL check
// on the output pointer, takes the lock and sets the output to NULL on failure.
OSStatus PMTicketGetCFString(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFStringRef* value)
{
    return GetTyped(ticket, n1, n2, key, CFStringGetTypeID(), (CFTypeRef*)value);
}

// The CF setters likewise add only the expected type, which SetTyped compares with the value's
// real one, so a wrongly cast object gives kPMInvalidValue.
OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFStringRef value, Boolean locked)
{
    return SetTyped(ticket, clientID, key, value, CFStringGetTypeID(), locked);
}

OSStatus PMTicketGetCFData(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFDataRef* value)
{
    return GetTyped(ticket, n1, n2, key, CFDataGetTypeID(), (CFTypeRef*)value);
}

OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDataRef value, Boolean locked)
{
    return SetTyped(ticket, clientID, key, value, CFDataGetTypeID(), locked);
}

OSStatus PMTicketGetCFDictionary(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFDictionaryRef* value)
{
    return GetTyped(ticket, n1, n2, key, CFDictionaryGetTypeID(), (CFTypeRef*)value);
}

OSStatus PMTicketSetCFDictionary(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDictionaryRef value, Boolean locked)
{
    return SetTyped(ticket, clientID, key, value, CFDictionaryGetTypeID(), locked);
}

OSStatus PMTicketGetCFArray(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFArrayRef* value)
{
    return GetTyped(ticket, n1, n2, key, CFArrayGetTypeID(), (CFTypeRef*)value);
}

OSStatus PMTicketSetCFArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFArrayRef value, Boolean locked)
{
    return SetTyped(ticket, clientID, key, value, CFArrayGetTypeID(), locked);
}

OSStatus PMTicketGetSInt32(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, SInt32* value)
{
    if (value == NULL)
        return paramErr;
    *value = 0;
    // The number is read under the lock: a set on another thread may release it.
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    CFTypeRef number = NULL;
    OSStatus status = GetTyped(ticket, n1, n2, key, CFNumberGetTypeID(), &number);
    if (status != noErr)
        return status;
    // Read into a local first, so that the caller's value stays 0 if the number cannot be
    // converted.
    SInt32 result = 0;
    if (!CFNumberGetValue((CFNumberRef)number, kCFNumberSInt32Type, &result))
        return kPMInvalidValue;
    *value = result;
    return noErr;
}

OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, SInt32 value, Boolean locked)
{
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
    if (number == NULL)
        return memFullErr;
    OSStatus status = SetTyped(ticket, clientID, key, number, CFNumberGetTypeID(), locked);
    // Drops the reference from CFNumberCreate whether or not the set succeeded; a stored item has
    // its own.
    CFRelease(number);
    return status;
}

// Builds one root dictionary with the ticket type and an items dictionary, in which each key leads
// to a record of client, value and locked flag. An unlocked item "Copies" set to 2 by "app"
// becomes Copies -> { client "app", value 2, locked false }. On success the caller owns the data.
OSStatus PMTicketCreateXMLData(PMTicketRef ticket, CFDataRef* xmlData)
{
    if (xmlData == NULL)
        return paramErr;
    *xmlData = NULL;
    CFMutableDictionaryRef root = NULL;
    {
        std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
        if (!IsLive(ticket))
            return kPMInvalidTicket;
        root = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        CFMutableDictionaryRef items = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks);
        // Either creation may have failed alone, so whichever dictionary exists must be released.
        if (root == NULL || items == NULL) {
            if (root != NULL)
                CFRelease(root);
            if (items != NULL)
                CFRelease(items);
            return memFullErr;
        }
        CFDictionarySetValue(root, kXMLTypeKey, ticket->mType);
        CFDictionarySetValue(root, kXMLItemsKey, items);
        // The root now keeps the items dictionary alive, so releasing the root is enough to free
        // everything on the later paths. The items pointer stays usable while the root exists.
        CFRelease(items);
        for (auto& entry : ticket->mItems) {
            CFMutableDictionaryRef record = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                      &kCFTypeDictionaryValueCallBacks);
            if (record == NULL) {
                CFRelease(root);
                return memFullErr;
            }
            CFDictionarySetValue(record, kXMLClientKey, entry.second.client);
            CFDictionarySetValue(record, kXMLValueKey, entry.second.value);
            CFDictionarySetValue(record, kXMLLockedKey, entry.second.locked ? kCFBooleanTrue : kCFBooleanFalse);
            CFDictionarySetValue(items, entry.second.key, record);
            CFRelease(record);
        }
    }
    // Runs after the lock is released, so writing the XML does not hold up other threads. The
    // dictionaries have their own references to the keys, clients and values, which therefore
    // survive a set or remove made meanwhile.
    CFDataRef data = CFPropertyListCreateXMLData(kCFAllocatorDefault, root);
    CFRelease(root);
    if (data == NULL)
        return kPMInvalidValue;
    *xmlData = data;
    return noErr;
}

namespace {

// Borrowed pointers into the parsed property list, with no references of their own; they are good
// only until PMTicketLoadXMLData releases the list.
struct LoadedItem {
    CFStringRef key;
    CFStringRef client;
    CFTypeRef value;
    bool locked;
};

// Passed through the dictionary walk as its context. Once ok is false the whole load is rejected,
// including items already collected.
struct LoadContext {
    std::vector<LoadedItem> items;
    bool ok;
};

// Called once for each entry of the saved items dictionary; it checks the record and notes it
// without touching the ticket. The walk cannot be stopped early, so after the first bad entry the
// remaining calls return at once.
void CollectItem(const void* key, const void* value, void* context)
{
    LoadContext* load = static_cast<LoadContext*>(context);
    if (!load->ok)
        return;
    if (!NUVPrintIsString(key) || value == NULL || CFGetTypeID(value) != CFDictionaryGetTypeID()) {
        load->ok = false;
        return;
    }
    CFDictionaryRef record = (CFDictionaryRef)value;
    CFTypeRef client = CFDictionaryGetValue(record, kXMLClientKey);
    CFTypeRef itemValue = CFDictionaryGetValue(record, kXMLValueKey);
    CFTypeRef locked = CFDictionaryGetValue(record, kXMLLockedKey);
    if (!NUVPrintIsString(client) || !IsPropertyListValue(itemValue)
        || (locked != NULL && CFGetTypeID(locked) != CFBooleanGetTypeID())) {
        load->ok = false;
        return;
    }
    // A record without the locked entry counts as unlocked, while an entry that is not a Boolean
    // has already failed the load above.
    bool isLocked = locked != NULL && CFBooleanGetValue((CFBooleanRef)locked);
    load->items.push_back(LoadedItem{ (CFStringRef)key, (CFStringRef)client, itemValue, isLocked });
}

} // namespace

// Works in two stages: the data is parsed and every record checked first, and only then are the
// ticket's items replaced. Malformed data or a ticket type that does not match therefore leaves
// the present items alone. The saved items replace the old set as a whole and are not merged with
// it.
OSStatus PMTicketLoadXMLData(PMTicketRef ticket, CFDataRef xmlData)
{
    {
        std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
        if (!IsLive(ticket))
            return kPMInvalidTicket;
    }
    if (xmlData == NULL || CFGetTypeID(xmlData) != CFDataGetTypeID())
        return paramErr;
    CFStringRef error = NULL;
    CFPropertyListRef plist = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, xmlData, kCFPropertyListImmutable, &error);
    if (error != NULL)
        CFRelease(error);
    if (plist == NULL)
        return kPMInvalidValue;

    OSStatus status = noErr;
    LoadContext load;
    // Starts out false, so a root that is not a dictionary, or one lacking a proper type or items
    // entry, ends as kPMInvalidValue below without a branch of its own.
    load.ok = false;
    if (CFGetTypeID(plist) == CFDictionaryGetTypeID()) {
        CFTypeRef type = CFDictionaryGetValue((CFDictionaryRef)plist, kXMLTypeKey);
        CFTypeRef items = CFDictionaryGetValue((CFDictionaryRef)plist, kXMLItemsKey);
        if (NUVPrintIsString(type) && items != NULL && CFGetTypeID(items) == CFDictionaryGetTypeID()) {
            load.ok = true;
            CFDictionaryApplyFunction((CFDictionaryRef)items, CollectItem, &load);
            if (load.ok) {
                std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
                // Asked again because the lock was free during parsing, and another thread may
                // have released the ticket since the first check.
                if (!IsLive(ticket)) {
                    status = kPMInvalidTicket;
                } else if (!CFEqual(type, ticket->mType)) {
                    status = kPMInvalidValue;
                } else {
                    ticket->ClearItems();
                    for (LoadedItem& item : load.items) {
                        std::string name = NUVCFStringToUTF8(item.key);
                        // Keys that only differ in bytes the UTF-8 form loses
                        // cannot exist: CF keys compare equal then too.
                        auto it = ticket->mItems.find(name);
                        // The first item with a given text wins. Overwriting it below would lose
                        // the three references the earlier item holds.
                        if (it != ticket->mItems.end())
                            continue;
                        CFStringRef keyCopy = CFStringCreateCopy(kCFAllocatorDefault, item.key);
                        if (keyCopy == NULL) {
                            status = memFullErr;
                            break;
                        }
                        // The ticket needs its own references, because the client and value so far
                        // belong only to the parsed list, which is released at the end.
                        CFRetain(item.client);
                        CFRetain(item.value);
                        ticket->mItems[name] = TicketItem{ keyCopy, item.client, item.value, item.locked };
                    }
                }
            }
        }
    }
    if (!load.ok && status == noErr)
        status = kPMInvalidValue;
    // Must come after the copy loop, as the collected items point into this list.
    CFRelease(plist);
    return status;
}
