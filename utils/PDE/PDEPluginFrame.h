// The plug-in frame: the factory instance the print dialog's factory call
// returns, and the PDE interface objects it hands out. Compiled once per
// deliverable, with that deliverable's factory name and PDE class.
#ifndef NUV_PDEPLUGINFRAME_H
#define NUV_PDEPLUGINFRAME_H

#include <Carbon/Carbon.h>

// The reference-counted factory instance, registered for its factory.
struct PDEPluginInstance {
    const IUnknownVTbl* vtablePtr;  // points at vtable, just below
    IUnknownVTbl vtable;
    CFUUIDRef factoryID;            // owned
    UInt32 refCount;
};

// One per query for the PDE interface; the print dialog holds a pointer to it.
struct PDEInterfaceObject {
    PDEInterfaceVTable* vtable;     // owned, ten entries
    UInt32 refCount;
    // The factory instance that made this object. It holds one reference so
    // the instance, and with it the plug-in's code, stays while the print
    // dialog still holds an interface object.
    PDEPluginInstance* instance;
};

// The process-wide reference to the deliverable's NIB, open from the first
// Retain until an interface object's count drops to zero.
extern IBNibRef gPluginNIB;

HRESULT IUnknownQueryInterface(void* instance, REFIID iid, LPVOID* ppv);
ULONG IUnknownAddRef(void* instance);
ULONG IUnknownRelease(void* instance);

#endif
