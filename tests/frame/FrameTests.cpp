// The plug-in frame as the print dialog sees it: factory, IUnknown, the PDE
// interface table and the PDE object's life, through the real bundles.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>

#include <string>

#include "BundleCopy.h"
#include "PDEPluginFrame.h"

namespace {

// What one bundle is expected to report through Prologue. The NIB path is relative to the bundle's
// Contents folder, as BundleCopy::Hide needs it.
struct Deliverable {
    const char* name;
    const char* nibPath;
    const char* title;
    OSType creator;
    UInt32 paneHeight;
};

// The order matters: test parameters 0 to 2 index both this table and gBundles.
const Deliverable kDeliverables[] = {
    { "ImageShiftPlugin", "Resources/English.lproj/ImageShift.nib", "Image Shift", 'NUV1', 200 },
    { "TonalisPlugin", "Resources/English.lproj/Tonalis.nib", "Colour", 'NUV1', 260 },
    { "PrinterInfoPlugin", "Resources/English.lproj/PDEProject.nib", "Printer Info", 'NUV2', 332 },
};

CFStringRef MakeString(const std::string& text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

std::string ToString(CFStringRef string)
{
    char buffer[512] = { 0 };
    if (string == NULL || !CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8))
        return "<none>";
    return buffer;
}

// One loaded copy of each bundle for the whole process, as the print dialog
// keeps a plug-in loaded while it uses it.
class LoadedBundle {
public:
    // The private copy is finished before the body runs, so the plug-in is created from the copied
    // folder. Hiding a file there therefore affects the bundle under test.
    explicit LoadedBundle(const Deliverable& deliverable) : mDeliverable(deliverable), mCopy(deliverable.name)
    {
        CFStringRef path = MakeString(mCopy.Path());
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
        mPlugIn = CFPlugInCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        CFRelease(path);
    }

    CFPlugInRef PlugIn() const { return mPlugIn; }
    BundleCopy& Copy() { return mCopy; }
    const Deliverable& Info() const { return mDeliverable; }

    // Reads the bundle's property list: CFPlugInTypes maps a type's UUID string to an array of
    // factory UUID strings, and the first entry is used. The caller must release the result, which
    // is NULL when the type or its factories are absent.
    CFUUIDRef CopyFactoryID() const
    {
        CFBundleRef bundle = CFPlugInGetBundle(mPlugIn);
        CFDictionaryRef types = (CFDictionaryRef)CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFPlugInTypes"));
        if (types == NULL)
            return NULL;
        CFArrayRef factories = (CFArrayRef)CFDictionaryGetValue(types, CFSTR(kPDEPlugInTypeIDStr));
        if (factories == NULL || CFArrayGetCount(factories) == 0)
            return NULL;
        return CFUUIDCreateFromString(kCFAllocatorDefault, (CFStringRef)CFArrayGetValueAtIndex(factories, 0));
    }

    // A new factory instance, through CFPlugIn as the print dialog makes it.
    IUnknownVTbl** CreateInstance(CFUUIDRef type) const
    {
        // The factory is looked up under the print dialog's type whatever type was asked for, so a
        // test can pair a real factory with a type it does not list.
        CFUUIDRef factory = CopyFactoryID();
        if (factory == NULL)
            return NULL;
        void* instance = CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type);
        CFRelease(factory);
        return static_cast<IUnknownVTbl**>(instance);
    }

private:
    Deliverable mDeliverable;
    BundleCopy mCopy;
    CFPlugInRef mPlugIn;
};

// Filled on first use by FrameTest::SetUpTestSuite and emptied by BundleCopies::TearDown; in
// between, tests share the entries, so a test must undo any change it makes to a copy.
LoadedBundle* gBundles[3];

// The copies live as long as the process uses their code; their folders go
// when the tests are done.
class BundleCopies : public ::testing::Environment {
public:
    void TearDown() override
    {
        for (LoadedBundle*& bundle : gBundles) {
            delete bundle;
            bundle = NULL;
        }
    }
};

// Registration happens during static initialization, before the tests run. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
const ::testing::Environment* const gBundleCopies = ::testing::AddGlobalTestEnvironment(new BundleCopies);

class FrameTest : public ::testing::TestWithParam<int> {
public:
    static void SetUpTestSuite()
    {
        // Entries already loaded are kept, so a bundle is not copied and loaded again while its
        // slot is in use.
        for (int i = 0; i < 3; i++)
            if (gBundles[i] == NULL)
                gBundles[i] = new LoadedBundle(kDeliverables[i]);
    }

protected:
    LoadedBundle& Bundle() { return *gBundles[GetParam()]; }

    // Each successful query gives a new object with a count of 1, which also holds one reference
    // on the instance. The caller must release it through the PDE table before the instance's
    // count can reach 0.
    PDEInterface* QueryPDE(IUnknownVTbl** instance)
    {
        PDEInterface* pde = NULL;
        HRESULT result = (*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(kPDEPlugInInterfaceID),
                                                     reinterpret_cast<LPVOID*>(&pde));
        EXPECT_EQ(S_OK, result);
        return pde;
    }

    // Reads the count directly, which relies on the interface pointer being the address of the
    // whole PDEInterfaceObject.
    static UInt32 InterfaceCount(PDEInterface* pde)
    {
        return reinterpret_cast<PDEInterfaceObject*>(pde)->refCount;
    }
};

TEST_P(FrameTest, BundleLoadsAsAPlugIn)
{
    ASSERT_NE(nullptr, Bundle().PlugIn()) << Bundle().Info().name;
    IUnknownVTbl** instance = Bundle().CreateInstance(kPDEPlugInTypeID);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(0u, (*instance)->Release(instance));
}

TEST_P(FrameTest, IUnknownQueryReturnsTheInstanceAndRaisesItsCount)
{
    IUnknownVTbl** instance = Bundle().CreateInstance(kPDEPlugInTypeID);
    ASSERT_NE(nullptr, instance);

    void* same = NULL;
    // The query raises the count from 1 to 2, so the two releases below answer 1 and then 0.
    EXPECT_EQ(S_OK, (*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(IUnknownUUID), &same));
    EXPECT_EQ((void*)instance, same);
    EXPECT_EQ(1u, (*instance)->Release(instance));
    EXPECT_EQ(0u, (*instance)->Release(instance));
}

TEST_P(FrameTest, UnknownInterfaceGivesNoneAndNoInterfaceStatus)
{
    IUnknownVTbl** instance = Bundle().CreateInstance(kPDEPlugInTypeID);
    ASSERT_NE(nullptr, instance);
    CFUUIDRef other = CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR("11111111-2222-3333-4444-555555555555"));
    // Starts non-null so that the check below proves the failed query cleared it.
    void* answer = instance;
    EXPECT_EQ(E_NOINTERFACE, (*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(other), &answer));
    EXPECT_EQ(nullptr, answer);
    CFRelease(other);
    // An answer of 0 shows that the failed query left no extra reference behind.
    EXPECT_EQ(0u, (*instance)->Release(instance));
}

TEST_P(FrameTest, UnlistedTypeMakesTheFactoryReturnNull)
{
    CFUUIDRef other = CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR("99999999-8888-7777-6666-555555555555"));
    EXPECT_EQ(nullptr, Bundle().CreateInstance(other));
    CFRelease(other);
}

TEST_P(FrameTest, TwoPDEQueriesGiveIndependentObjects)
{
    IUnknownVTbl** instance = Bundle().CreateInstance(kPDEPlugInTypeID);
    ASSERT_NE(nullptr, instance);
    PDEInterface* first = QueryPDE(instance);
    PDEInterface* second = QueryPDE(instance);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(1u, InterfaceCount(first));
    EXPECT_EQ(1u, InterfaceCount(second));

    // Only the first object goes from 1 to 2; the second staying at 1 shows that the counts are
    // separate.
    EXPECT_EQ(noErr, first->vtable->Retain(first));
    EXPECT_EQ(2u, InterfaceCount(first));
    EXPECT_EQ(1u, InterfaceCount(second));

    // Release sets the pointer it is given to NULL, so a throwaway alias is passed and first stays
    // usable for the next call.
    PDEInterface* alias = first;
    EXPECT_EQ(noErr, first->vtable->Release(&alias));
    EXPECT_EQ(nullptr, alias);
    alias = first;
    EXPECT_EQ(noErr, first->vtable->Release(&alias));
    alias = second;
    EXPECT_EQ(noErr, second->vtable->Release(&alias));
    // The instance had three references, its own and one for each PDE object. Both objects are
    // gone by now, so this release drops the last one.
    EXPECT_EQ(0u, (*instance)->Release(instance));
}

// The NIB reference is shared by the interface objects of a bundle: when one object's count falls
// to 0 the reference is closed, even though another object is still alive.
TEST_P(FrameTest, ReleaseOfTheLastReferenceClosesTheNibAndRetainOpensANewOne)
{
    IUnknownVTbl** instance = Bundle().CreateInstance(kPDEPlugInTypeID);
    ASSERT_NE(nullptr, instance);
    PDEInterface* first = QueryPDE(instance);
    PDEInterface* second = QueryPDE(instance);

    EXPECT_EQ(noErr, first->vtable->Retain(first));
    PDEInterface* alias = first;
    first->vtable->Release(&alias);
    alias = first;
    first->vtable->Release(&alias);  // count 0: the NIB reference is gone

    // With the NIB file away, the next Retain must try to open a new reference.
    ASSERT_TRUE(Bundle().Copy().Hide(Bundle().Info().nibPath));
    // The failed Retain still raises the count, from 1 to 2. The successful one below makes it 3,
    // which is why three releases follow.
    EXPECT_NE(noErr, second->vtable->Retain(second));
    // The file must come back before the next Retain, and also for later tests, which use the same
    // copy.
    ASSERT_TRUE(Bundle().Copy().Unhide(Bundle().Info().nibPath));
    EXPECT_EQ(noErr, second->vtable->Retain(second));
    EXPECT_EQ(3u, InterfaceCount(second));

    for (int i = 0; i < 3; i++) {
        alias = second;
        second->vtable->Release(&alias);
    }
    EXPECT_EQ(0u, (*instance)->Release(instance));
}

TEST_P(FrameTest, InterfaceObjectKeepsTheInstanceAndItsCodeAlive)
{
    IUnknownVTbl** instance = Bundle().CreateInstance(kPDEPlugInTypeID);
    ASSERT_NE(nullptr, instance);
    PDEInterface* pde = QueryPDE(instance);
    ASSERT_NE(nullptr, pde);

    // The dialog lets go of the instance but still holds the interface.
    EXPECT_EQ(1u, (*instance)->Release(instance));
    EXPECT_TRUE(CFBundleIsExecutableLoaded(CFPlugInGetBundle(Bundle().PlugIn())));

    PMPlugInAPIVersion version = { 0, 0, 0, 0 };
    EXPECT_EQ(noErr, pde->vtable->GetAPIVersion(pde, &version));
    EXPECT_EQ(1u, version.buildVersionMajor);
    EXPECT_EQ(0u, version.buildVersionMinor);
    EXPECT_EQ(1u, version.baseVersionMajor);
    EXPECT_EQ(0u, version.baseVersionMinor);

    PDEInterface* alias = pde;
    // This drops the PDE object and with it the last reference on the instance, so neither pointer
    // may be used afterwards.
    EXPECT_EQ(noErr, pde->vtable->Release(&alias));
}

TEST_P(FrameTest, PrologueHandsOutTheObjectWithItsIdentity)
{
    IUnknownVTbl** instance = Bundle().CreateInstance(kPDEPlugInTypeID);
    ASSERT_NE(nullptr, instance);
    PDEInterface* pde = QueryPDE(instance);

    PMPDEContext context = NULL;
    OSType creator = 0;
    CFStringRef kind = NULL;
    CFStringRef title = NULL;
    UInt32 width = 0, height = 0;
    // On success the caller receives the context, which it must hand to Terminate, and a kind
    // string it must release. The title stays owned by the PDE object.
    ASSERT_EQ(noErr, pde->vtable->Prologue(&context, &creator, &kind, &title, &width, &height));
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(Bundle().Info().creator, creator);
    EXPECT_EQ(525u, width);
    EXPECT_EQ(Bundle().Info().paneHeight, height);
    EXPECT_EQ(Bundle().Info().title, ToString(title));
    CFBundleRef bundle = CFPlugInGetBundle(Bundle().PlugIn());
    EXPECT_TRUE(CFEqual(kind, CFBundleGetIdentifier(bundle)));
    // Equal text at a different address: kind is a separate string, not the bundle's own
    // identifier, so releasing it below leaves the bundle's string alone.
    EXPECT_NE((CFTypeRef)kind, (CFTypeRef)CFBundleGetIdentifier(bundle));

    // Terminate runs the object's destructor, which releases the title.
    CFRetain(title);
    CFIndex before = CFGetRetainCount(title);
    EXPECT_EQ(noErr, pde->vtable->Terminate(context));
    EXPECT_EQ(before - 1, CFGetRetainCount(title));
    CFRelease(title);
    CFRelease(kind);

    PDEInterface* alias = pde;
    pde->vtable->Release(&alias);
    EXPECT_EQ(0u, (*instance)->Release(instance));
}

TEST_P(FrameTest, InvalidObjectIsNeverHandedOut)
{
    IUnknownVTbl** instance = Bundle().CreateInstance(kPDEPlugInTypeID);
    ASSERT_NE(nullptr, instance);
    PDEInterface* pde = QueryPDE(instance);

    // Without its NIB the PDE object cannot be valid.
    ASSERT_TRUE(Bundle().Copy().Hide(Bundle().Info().nibPath));
    // Any non-null value will do here; it shows that a failed Prologue resets the context to NULL.
    PMPDEContext context = &context;
    OSType creator = 0;
    CFStringRef kind = NULL, title = NULL;
    UInt32 width = 0, height = 0;
    EXPECT_EQ(kPMInvalidPDEContext, pde->vtable->Prologue(&context, &creator, &kind, &title, &width, &height));
    // Restored before the results are checked, so a failed expectation cannot leave the shared
    // copy without its NIB.
    ASSERT_TRUE(Bundle().Copy().Unhide(Bundle().Info().nibPath));
    EXPECT_EQ(nullptr, context);
    EXPECT_EQ(nullptr, kind);

    // An arbitrary marker: it must survive, since Initialize may not write the flags when it has
    // no context.
    PMPDEFlags flags = 77;
    // From here on, each entry that takes a context gets NULL, as a dialog would pass after the
    // failed Prologue, and must answer with the invalid-context status.
    EXPECT_EQ(kPMInvalidPDEContext, pde->vtable->Initialize(NULL, &flags, 0, NULL, NULL));
    EXPECT_EQ(77u, flags);
    EXPECT_EQ(kPMInvalidPDEContext, pde->vtable->Sync(NULL, NULL, false));
    EXPECT_EQ(kPMInvalidPDEContext, pde->vtable->GetSummaryText(NULL, NULL, NULL));
    EXPECT_EQ(kPMInvalidPDEContext, pde->vtable->Open(NULL));
    EXPECT_EQ(kPMInvalidPDEContext, pde->vtable->Close(NULL));
    EXPECT_EQ(kPMInvalidPDEContext, pde->vtable->Terminate(NULL));

    PDEInterface* alias = pde;
    pde->vtable->Release(&alias);
    EXPECT_EQ(0u, (*instance)->Release(instance));
}

TEST_P(FrameTest, ReleaseToleratesNullAndCountsOnlyLiveObjects)
{
    IUnknownVTbl** instance = Bundle().CreateInstance(kPDEPlugInTypeID);
    ASSERT_NE(nullptr, instance);
    PDEInterface* pde = QueryPDE(instance);
    // Both forms of nothing are accepted: no pointer at all, and a pointer to a NULL interface.
    EXPECT_EQ(noErr, pde->vtable->Release(NULL));
    PDEInterface* none = NULL;
    EXPECT_EQ(noErr, pde->vtable->Release(&none));
    PDEInterface* alias = pde;
    pde->vtable->Release(&alias);
    // A NULL instance answers 0 and changes nothing.
    EXPECT_EQ(0u, (*instance)->AddRef(NULL));
    EXPECT_EQ(0u, (*instance)->Release(NULL));
    // The count is back to the single original reference, so the NULL calls above did not disturb
    // it.
    EXPECT_EQ(0u, (*instance)->Release(instance));
}

// The parameters are table indexes. A new deliverable needs a row in kDeliverables, a larger
// gBundles, a higher loop bound in SetUpTestSuite and another value here.
INSTANTIATE_TEST_SUITE_P(Deliverables, FrameTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Becomes the suffix of the test name, so names in the table may hold
                             // only letters, digits and underscores.
                             return std::string(kDeliverables[info.param].name);
                         });

}  // namespace
