// The print dialog's entry into a deliverable: the factory function, the
// IUnknown operations of the factory instance and the ten operations of the
// PDE interface, which forward to the deliverable's PDE object.
#include "PDEPluginFrame.h"

#include <stdlib.h>
#include <string.h>

#include "DeliverableConfig.h"
#include "DeliverableIdentity.h"
#include "PDEUtilities.h"
#include NUV_PDE_HEADER

// The class is chosen at build time, so the operations below call its methods directly and need no
// common base class.
typedef NUV_PDE_CLASS PDEClass;

IBNibRef gPluginNIB = NULL;

namespace {

const UInt32 kPaneMaxUnset = 0;

// Each deliverable's PDE class exposes its title in its own way; the colour
// object has a getter, the others a member the frame reads.
template <typename T>
auto PDETitle(T* pde, int) -> decltype(pde->GetTitle((CFStringRef*)NULL), CFStringRef())
{
    CFStringRef title = NULL;
    pde->GetTitle(&title);
    return title;
}

// Fallback for classes without a suitable GetTitle. PDEPrologue passes 0, an int, so the overload
// above wins whenever its GetTitle expression compiles; otherwise it drops out and 0 converts to
// long to reach this one.
template <typename T>
CFStringRef PDETitle(T* pde, long)
{
    return pde->mTitle;
}

// Undoes the conversion made in PDEPrologue, so a context is good from there until PDETerminate
// deletes it. NULL stays NULL, and the callers test for it.
PDEClass* ContextObject(PMPDEContext context)
{
    return static_cast<PDEClass*>(context);
}

// ---- PDE interface operations ---------------------------------------------

OSStatus PDERetain(PDEInterface* obj)
{
    // The vtable pointer is the object's first field, so the interface pointer and the object
    // share one address.
    PDEInterfaceObject* object = reinterpret_cast<PDEInterfaceObject*>(obj);
    if (object != NULL)
        object->refCount++;

    OSStatus result = noErr;
    // The first Retain opens the NIB and later ones find it open. A failed attempt leaves
    // gPluginNIB NULL, so the next Retain tries again.
    if (gPluginNIB == NULL) {
        CFStringRef nibName = CreateNIBFileName();
        if (nibName == NULL)
            return memFullErr;
        IBNibRef nib = NULL;
        result = CreateNibReferenceWithCFBundle(MyGetBundle(GetBundleID()), nibName, &nib);
        if (result == noErr)
            gPluginNIB = nib;
        CFRelease(nibName);
    }
    return result;
}

OSStatus PDERelease(PDEInterface** objPtr)
{
    if (objPtr == NULL || *objPtr == NULL)
        return noErr;
    // Read before the caller's pointer is cleared, which happens even when other references
    // remain.
    PDEInterfaceObject* object = reinterpret_cast<PDEInterfaceObject*>(*objPtr);
    *objPtr = NULL;

    if (object->refCount > 0)
        object->refCount--;
    if (object->refCount == 0) {
        if (gPluginNIB != NULL) {
            DisposeNibReference(gPluginNIB);
            // Back to NULL so that a later Retain opens the NIB again.
            gPluginNIB = NULL;
        }
        // Copied out now because the object that holds it is freed before the instance is
        // released.
        PDEPluginInstance* instance = object->instance;
        free(object->vtable);
        free(object);
        // Last, because releasing the instance may let the host unload this code.
        if (instance != NULL)
            IUnknownRelease(instance);
    }
    return noErr;
}

OSStatus PDEGetAPIVersion(PDEInterface*, PMPlugInAPIVersion* version)
{
    if (version != NULL) {
        version->buildVersionMajor = 1;
        version->buildVersionMinor = 0;
        version->baseVersionMajor = 1;
        version->baseVersionMinor = 0;
    }
    return noErr;
}

// Creates the PDE object that the later operations receive as their context; PDETerminate deletes
// it. Each result pointer may be NULL. When the new object is not valid, only the context is
// written, as NULL, and the other results stay untouched.
OSStatus PDEPrologue(PMPDEContext* context, OSType* creator, CFStringRef* userOptionKind, CFStringRef* title,
                     UInt32* maxH, UInt32* maxV)
{
    PDEClass* pde = new PDEClass();
    if (!pde->Valid()) {
        delete pde;
        if (context != NULL)
            *context = NULL;
        return kPMInvalidPDEContext;
    }

    if (context != NULL)
        *context = pde;
    // Locals are used because PaneSize fills unsigned long values, which can be wider than the
    // caller's UInt32. A dimension it leaves alone is reported as 0.
    unsigned long width = kPaneMaxUnset;
    unsigned long height = kPaneMaxUnset;
    pde->PaneSize(width, height);
    if (maxH != NULL)
        *maxH = (UInt32)width;
    if (maxV != NULL)
        *maxV = (UInt32)height;
    if (title != NULL)
        *title = PDETitle(pde, 0);
    // This is a new reference, whereas the title above is passed on just as PDETitle returns it,
    // with no retain added here.
    if (userOptionKind != NULL)
        *userOptionKind = CFStringCreateCopy(kCFAllocatorDefault, GetBundleID());
    if (creator != NULL) {
        unsigned long code = 0;
        GetCreatorID(code);
        *creator = (OSType)code;
    }
    return noErr;
}

OSStatus PDEInitialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef parentUserPane,
                       PMPrintSession session)
{
    PDEClass* pde = ContextObject(context);
    if (pde == NULL || !pde->Valid())
        return kPMInvalidPDEContext;
    // The flags go in and out through a local of the type Initialize expects. They are copied back
    // even when it returns an error, and missing flags count as 0.
    unsigned long pdeFlags = flags != NULL ? *flags : 0;
    OSStatus result = pde->Initialize(&pdeFlags, ref, parentUserPane, session);
    if (flags != NULL)
        *flags = (PMPDEFlags)pdeFlags;
    return result;
}

OSStatus PDESync(PMPDEContext context, PMPrintSession session, Boolean reinitializePlugIn)
{
    PDEClass* pde = ContextObject(context);
    if (pde == NULL)
        return kPMInvalidPDEContext;
    return pde->Sync(session, reinitializePlugIn);
}

OSStatus PDEGetSummaryText(PMPDEContext context, CFArrayRef* titleArray, CFArrayRef* summaryArray)
{
    PDEClass* pde = ContextObject(context);
    if (pde == NULL)
        return kPMInvalidPDEContext;
    return pde->GetSummaryText(titleArray, summaryArray);
}

OSStatus PDEOpen(PMPDEContext context)
{
    PDEClass* pde = ContextObject(context);
    if (pde == NULL)
        return kPMInvalidPDEContext;
#ifdef NUV_FRAME_OPEN_STEP
    // A deliverable may do one step of its own before the pane is shown.
    NUV_FRAME_OPEN_STEP(pde);
#endif
    return pde->Open();
}

OSStatus PDEClose(PMPDEContext context)
{
    PDEClass* pde = ContextObject(context);
    if (pde == NULL)
        return kPMInvalidPDEContext;
    return pde->Close();
}

// Ends the context only. The interface object and the NIB have their own lifetime, which
// PDERelease ends.
OSStatus PDETerminate(PMPDEContext context)
{
    PDEClass* pde = ContextObject(context);
    if (pde == NULL)
        return kPMInvalidPDEContext;
    delete pde;
    return noErr;
}

// Returns an object with a count of 1, which belongs to whoever made the query. Each object has a
// vtable of its own, so PDERelease can free both together.
PDEInterfaceObject* CreatePDEInterfaceObject(PDEPluginInstance* instance)
{
    PDEInterfaceObject* object = static_cast<PDEInterfaceObject*>(calloc(1, sizeof(PDEInterfaceObject)));
    if (object == NULL)
        return NULL;
    object->vtable = static_cast<PDEInterfaceVTable*>(calloc(1, sizeof(PDEInterfaceVTable)));
    // The instance has not been retained yet, so freeing the object is all the clean-up needed.
    if (object->vtable == NULL) {
        free(object);
        return NULL;
    }
    object->vtable->Retain = PDERetain;
    object->vtable->Release = PDERelease;
    object->vtable->GetAPIVersion = PDEGetAPIVersion;
    object->vtable->Prologue = PDEPrologue;
    object->vtable->Initialize = PDEInitialize;
    object->vtable->Sync = PDESync;
    object->vtable->GetSummaryText = PDEGetSummaryText;
    object->vtable->Open = PDEOpen;
    object->vtable->Close = PDEClose;
    object->vtable->Terminate = PDETerminate;
    object->refCount = 1;
    object->instance = instance;
    // Balanced by the last PDERelease. An instance with a count of 1 goes to 2 here, so it
    // survives the host's release of its own reference.
    IUnknownAddRef(instance);
    return object;
}

}  // namespace

// ---- IUnknown of the factory instance -------------------------------------

HRESULT IUnknownQueryInterface(void* thisPointer, REFIID iid, LPVOID* ppv)
{
    PDEPluginInstance* instance = static_cast<PDEPluginInstance*>(thisPointer);
    // The ID arrives as raw bytes and is made into a CFUUID so that CFEqual can compare it.
    CFUUIDRef interfaceID = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, iid);
    CFUUIDRef pdeInterfaceID = CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR(kPDEPlugInInterfaceIDStr));
    HRESULT result = E_NOINTERFACE;
    void* answer = NULL;

    // A query for IUnknown returns the same instance with one more reference; a query for the PDE
    // interface builds a new object each time. For any other ID the answer stays NULL, and that
    // NULL is still written to ppv.
    if (interfaceID != NULL && CFEqual(interfaceID, IUnknownUUID)) {
        IUnknownAddRef(instance);
        answer = instance;
        result = S_OK;
    } else if (interfaceID != NULL && pdeInterfaceID != NULL && CFEqual(interfaceID, pdeInterfaceID)) {
        answer = CreatePDEInterfaceObject(instance);
        result = S_OK;
    }

    if (ppv != NULL)
        *ppv = answer;
    if (interfaceID != NULL)
        CFRelease(interfaceID);
    if (pdeInterfaceID != NULL)
        CFRelease(pdeInterfaceID);
    return result;
}

ULONG IUnknownAddRef(void* thisPointer)
{
    PDEPluginInstance* instance = static_cast<PDEPluginInstance*>(thisPointer);
    if (instance == NULL)
        return 0;
    return ++instance->refCount;
}

ULONG IUnknownRelease(void* thisPointer)
{
    PDEPluginInstance* instance = static_cast<PDEPluginInstance*>(thisPointer);
    // The count is unsigned, so taking 1 from 0 would wrap to 4294967295.
    if (instance == NULL || instance->refCount == 0)
        return 0;
    instance->refCount--;
    if (instance->refCount == 0) {
        // Balances the registration made in the factory function. It needs the factory ID, so the
        // ID is released after it and the instance that holds the ID is freed last.
        CFPlugInRemoveInstanceForFactory(instance->factoryID);
        CFRelease(instance->factoryID);
        free(instance);
        // Drops the cached bundle reference that MyGetBundle took.
        MyFreeBundle(GetBundleID());
        return 0;
    }
    return instance->refCount;
}

// ---- The factory function ---------------------------------------------------

extern "C" NUV_EXPORT void* NUV_FACTORY_FUNCTION(CFAllocatorRef allocator, CFUUIDRef typeID)
{
    // Looks the type up in the bundle's own Info.plist to learn which factory ID to register
    // under. The result is NULL on failure, otherwise an instance with a count of 1 that the
    // caller gives up through Release.
    CFBundleRef bundle = MyGetBundle(GetBundleID());
    if (bundle == NULL || typeID == NULL)
        return NULL;
    CFTypeRef types = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFPlugInTypes"));
    if (types == NULL || CFGetTypeID(types) != CFDictionaryGetTypeID())
        return NULL;

    // The dictionary is keyed by UUID text and string keys match exactly, so the key in Info.plist
    // must have the upper-case form made here.
    CFStringRef typeString = CFUUIDCreateString(allocator, typeID);
    if (typeString == NULL)
        return NULL;

    void* result = NULL;
    CFTypeRef factories = CFDictionaryGetValue((CFDictionaryRef)types, typeString);
    if (factories != NULL && CFGetTypeID(factories) == CFArrayGetTypeID() && CFArrayGetCount((CFArrayRef)factories) > 0) {
        // Only the first factory listed for the type is used.
        CFTypeRef first = CFArrayGetValueAtIndex((CFArrayRef)factories, 0);
        CFUUIDRef factoryID = NULL;
        if (first != NULL && CFGetTypeID(first) == CFStringGetTypeID())
            factoryID = CFUUIDCreateFromString(allocator, (CFStringRef)first);
        if (factoryID != NULL) {
            PDEPluginInstance* instance = static_cast<PDEPluginInstance*>(calloc(1, sizeof(PDEPluginInstance)));
            if (instance != NULL) {
                // Callers expect a pointer to the function table at the start of the block. It
                // points into the same block, so an instance must not be copied or moved.
                instance->vtablePtr = &instance->vtable;
                instance->vtable._reserved = NULL;
                instance->vtable.QueryInterface = IUnknownQueryInterface;
                instance->vtable.AddRef = IUnknownAddRef;
                instance->vtable.Release = IUnknownRelease;
                // The instance takes over this reference and IUnknownRelease gives it up; without
                // an instance it is released below.
                instance->factoryID = factoryID;
                instance->refCount = 1;
                // CFPlugIn counts registered instances to decide whether the plug-in must stay
                // loaded.
                CFPlugInAddInstanceForFactory(factoryID);
                result = instance;
            } else {
                CFRelease(factoryID);
            }
        }
    }
    CFRelease(typeString);
    return result;
}
