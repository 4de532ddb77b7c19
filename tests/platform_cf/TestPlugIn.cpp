// A minimal plug-in for the CFPlugIn tests: its factory makes a counted
// instance and registers it, as a real plug-in's factory does.
#include <CoreFoundation/CoreFoundation.h>

#include <cstdlib>

namespace {

struct TestInstance {
    int magic;
    CFUUIDRef factoryID;
};

CFUUIDRef FactoryID()
{
    return CFUUIDGetConstantUUIDWithBytes(NULL, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x47, 0x77,
                                          0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void* CFTestPlugInFactory(CFAllocatorRef, CFUUIDRef typeID)
{
    CFUUIDRef wanted = CFUUIDGetConstantUUIDWithBytes(NULL, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x47, 0x08,
                                                      0x99, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60);
    if (!CFEqual(typeID, wanted))
        return NULL;
    TestInstance* inst = (TestInstance*)malloc(sizeof(TestInstance));
    inst->magic = 4242;
    inst->factoryID = FactoryID();
    CFPlugInAddInstanceForFactory(inst->factoryID);
    return inst;
}

// Ends an instance the way a plug-in's Release does.
extern "C" __attribute__((visibility("default"))) int CFTestPlugInDestroy(void* p)
{
    TestInstance* inst = (TestInstance*)p;
    int magic = inst->magic;
    CFPlugInRemoveInstanceForFactory(inst->factoryID);
    free(inst);
    return magic;
}
