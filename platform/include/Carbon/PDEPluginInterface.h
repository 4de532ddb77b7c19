// The print dialog's plug-in interface for dialog extensions (PDEs), and the
// COM-style IUnknown layer that CFPlugIn instances answer.
#ifndef NUV_CARBON_PDEPLUGININTERFACE_H
#define NUV_CARBON_PDEPLUGININTERFACE_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/PMCore.h>
#include <Carbon/Controls.h>

NUV_EXTERN_C_BEGIN

// ---- COM-style base -------------------------------------------------------

typedef SInt32 HRESULT;
typedef UInt32 ULONG;
typedef void* LPVOID;
typedef CFUUIDBytes REFIID;

enum {
    S_OK = 0,
    E_NOINTERFACE = (HRESULT)0x80000004,
    E_POINTER = (HRESULT)0x80004003
};

// The IUnknown table every CFPlugIn instance starts with.
typedef struct IUnknownVTbl {
    void* _reserved;
    HRESULT (*QueryInterface)(void* thisPointer, REFIID iid, LPVOID* ppv);
    ULONG (*AddRef)(void* thisPointer);
    ULONG (*Release)(void* thisPointer);
} IUnknownVTbl;

// 00000000-0000-0000-C000-000000000046
#define IUnknownUUID CFUUIDGetConstantUUIDWithBytes(kCFAllocatorSystemDefault, \
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, \
    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)

// ---- The PDE interface ----------------------------------------------------

// The plug-in type that the print dialog asks a bundle's factories for.
#define kPDEPlugInTypeIDStr "83BAAD4A-1E9E-48C9-96E2-896898BDB519"
// The interface a PDE factory instance hands out on request.
#define kPDEPlugInInterfaceIDStr "A996FD7E-B738-11D3-8519-0050E4603277"

#define kPDEPlugInTypeID CFUUIDGetConstantUUIDWithBytes(kCFAllocatorSystemDefault, \
    0x83, 0xBA, 0xAD, 0x4A, 0x1E, 0x9E, 0x48, 0xC9, \
    0x96, 0xE2, 0x89, 0x68, 0x98, 0xBD, 0xB5, 0x19)
#define kPDEPlugInInterfaceID CFUUIDGetConstantUUIDWithBytes(kCFAllocatorSystemDefault, \
    0xA9, 0x96, 0xFD, 0x7E, 0xB7, 0x38, 0x11, 0xD3, \
    0x85, 0x19, 0x00, 0x50, 0xE4, 0x60, 0x32, 0x77)

enum {
    kPMInvalidPDEContext = -9530
};

typedef void* PMPDEContext;
typedef UInt32 PMPDEFlags;
typedef long PMPDERef;

typedef struct PMPlugInAPIVersion {
    UInt32 buildVersionMajor;
    UInt32 buildVersionMinor;
    UInt32 baseVersionMajor;
    UInt32 baseVersionMinor;
} PMPlugInAPIVersion;

typedef struct PDEInterface PDEInterface;

// Ten operations, in the order of the print dialog's table.
typedef struct PDEInterfaceVTable {
    OSStatus (*Retain)(PDEInterface* obj);
    OSStatus (*Release)(PDEInterface** objPtr);
    OSStatus (*GetAPIVersion)(PDEInterface* obj, PMPlugInAPIVersion* versionPtr);
    OSStatus (*Prologue)(PMPDEContext* context, OSType* creator,
                         CFStringRef* userOptionKind, CFStringRef* title,
                         UInt32* maxH, UInt32* maxV);
    OSStatus (*Initialize)(PMPDEContext context, PMPDEFlags* flags,
                           PMPDERef ref, ControlRef parentUserPane, PMPrintSession session);
    OSStatus (*Sync)(PMPDEContext context, PMPrintSession session,
                     Boolean reinitializePlugIn);
    OSStatus (*GetSummaryText)(PMPDEContext context,
                               CFArrayRef* titleArray, CFArrayRef* summaryArray);
    OSStatus (*Open)(PMPDEContext context);
    OSStatus (*Close)(PMPDEContext context);
    OSStatus (*Terminate)(PMPDEContext context);
} PDEInterfaceVTable;

// What the print dialog holds: a pointer to an object whose first field is
// the table.
struct PDEInterface {
    const PDEInterfaceVTable* vtable;
};

NUV_EXTERN_C_END

#endif
