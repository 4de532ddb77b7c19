// pdehost: plays the print dialog for one print-dialog extension bundle.
//
// It makes a print session for the printer and its PPD, loads the bundle
// through CFPlugIn, asks its factory for the PDE interface and drives the PDE
// object from Prologue to Terminate, printing what every call answered and,
// after the commit, what the job got.
#include <Carbon/Carbon.h>
#include <Harness/Harness.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "HostOptions.h"
#include "HostSession.h"
#include "HostStatus.h"
#include "HostWindows.h"

namespace {

std::string ToString(CFStringRef string)
{
    return string == NULL ? "(none)" : HostWindows::UTF8(string);
}

int Fail(int code, const std::string& message)
{
    fprintf(stderr, "pdehost: %s\n", message.c_str());
    return code;
}

// A step the host asked of the PDE: anything but success is reported with
// the step and its status, and fails the run.
bool Succeeded(const char* step, OSStatus status)
{
    if (status == noErr)
        return true;
    fprintf(stderr, "pdehost: %s answered %s\n", step, HostStatus::Text(status).c_str());
    return false;
}

// The plug-in's factory identifier listed first for the PDE type.
CFUUIDRef CopyPDEFactory(CFBundleRef bundle)
{
    CFTypeRef types = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFPlugInTypes"));
    if (types == NULL || CFGetTypeID(types) != CFDictionaryGetTypeID())
        return NULL;
    CFTypeRef factories = CFDictionaryGetValue((CFDictionaryRef)types, CFSTR(kPDEPlugInTypeIDStr));
    if (factories == NULL || CFGetTypeID(factories) != CFArrayGetTypeID() || CFArrayGetCount((CFArrayRef)factories) < 1)
        return NULL;
    CFTypeRef first = CFArrayGetValueAtIndex((CFArrayRef)factories, 0);
    if (first == NULL || CFGetTypeID(first) != CFStringGetTypeID())
        return NULL;
    return CFUUIDCreateFromString(kCFAllocatorDefault, (CFStringRef)first);
}

void PrintSummary(CFArrayRef titles, CFArrayRef values)
{
    if (titles == NULL || values == NULL) {
        printf("  (no summary)\n");
        return;
    }
    CFIndex count = CFArrayGetCount(titles);
    for (CFIndex i = 0; i < count; i++) {
        CFStringRef title = (CFStringRef)CFArrayGetValueAtIndex(titles, i);
        CFStringRef value = i < CFArrayGetCount(values) ? (CFStringRef)CFArrayGetValueAtIndex(values, i) : NULL;
        printf("  %s: %s\n", ToString(title).c_str(), ToString(value).c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Line by line, so that what was printed survives however the run ends.
    setvbuf(stdout, NULL, _IOLBF, 0);

    HostOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error)) {
        fprintf(stderr, "pdehost: %s\n%s(pdehost --help tells more)\n", error.c_str(), HostOptions::Usage());
        return 64;
    }
    if (options.help) {
        fputs(HostOptions::Usage(), stdout);
        fputs(HostOptions::Help(), stdout);
        HostStatus::PrintTable(stdout);
        return 0;
    }

    // ---- Load the bundle as the print dialog does.
    CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, options.bundle.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = path != NULL ? CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true) : NULL;
    CFPlugInRef plugIn = url != NULL ? CFPlugInCreate(kCFAllocatorDefault, url) : NULL;
    if (url != NULL)
        CFRelease(url);
    if (path != NULL)
        CFRelease(path);
    if (plugIn == NULL || CFBundleGetIdentifier(CFPlugInGetBundle(plugIn)) == NULL)
        return Fail(2, "no plug-in bundle at " + options.bundle);

    CFBundleRef bundle = CFPlugInGetBundle(plugIn);
    CFUUIDRef factory = CopyPDEFactory(bundle);
    if (factory == NULL)
        return Fail(3, options.bundle + " is not a print-dialog extension (no factory for the PDE type)");

    HostSession session(options);
    if (!session.Valid()) {
        CFRelease(factory);
        return Fail(4, session.Error());
    }

    IUnknownVTbl** instance = static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, kPDEPlugInTypeID));
    CFRelease(factory);
    if (instance == NULL)
        return Fail(5, "the factory of " + options.bundle + " made no instance");

    PDEInterface* pde = NULL;
    HRESULT queried = (*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(kPDEPlugInInterfaceID), reinterpret_cast<LPVOID*>(&pde));
    // The interface object holds the instance from here on.
    (*instance)->Release(instance);
    if (queried != S_OK || pde == NULL)
        return Fail(6, options.bundle + " does not answer the PDE interface");

    printf("bundle: %s\n", ToString(CFBundleGetIdentifier(bundle)).c_str());

    // The first step that fails stops the run: nothing after it is played,
    // committed or saved; the PDE is still terminated and released.
    bool ok = true;
    OSStatus status = pde->vtable->Retain(pde);
    printf("Retain: %s\n", HostStatus::Text(status).c_str());
    ok = Succeeded("Retain", status);

    PMPlugInAPIVersion version = { 0, 0, 0, 0 };
    if (ok) {
        status = pde->vtable->GetAPIVersion(pde, &version);
        printf("GetAPIVersion: %s; build %u.%u, base %u.%u\n", HostStatus::Text(status).c_str(),
               (unsigned)version.buildVersionMajor,
               (unsigned)version.buildVersionMinor, (unsigned)version.baseVersionMajor, (unsigned)version.baseVersionMinor);
        ok = Succeeded("GetAPIVersion", status);
    }

    PMPDEContext context = NULL;
    OSType creator = 0;
    CFStringRef kind = NULL;
    CFStringRef title = NULL;
    UInt32 width = 0, height = 0;
    if (ok) {
        status = pde->vtable->Prologue(&context, &creator, &kind, &title, &width, &height);
        printf("Prologue: %s\n", HostStatus::Text(status).c_str());
        ok = Succeeded("Prologue", status);
        if (ok && context == NULL) {
            fprintf(stderr, "pdehost: Prologue gave no context\n");
            ok = false;
        }
    }
    if (context != NULL) {
        if (ok) {
            printf("  title: %s\n", ToString(title).c_str());
            printf("  pane size: %u x %u\n", (unsigned)width, (unsigned)height);
            printf("  creator: %s\n", HostWindows::FourChars(creator).c_str());
            printf("  kind: %s\n", ToString(kind).c_str());
            session.SizePane(width, height);

            PMPDEFlags flags = 0;
            status = pde->vtable->Initialize(context, &flags, 1, session.UserPane(), session.Session());
            printf("Initialize: %s; flags %u\n",
                   status == 1 ? "1 (the pane stays out of the dialog)" : HostStatus::Text(status).c_str(),
                   (unsigned)flags);
            // 1 is the pane's way of staying out, not a failure.
            ok = status == 1 || Succeeded("Initialize", status);
        }
        bool initialized = ok;

        if (ok) {
            status = pde->vtable->Open(context);
            printf("Open: %s\n", HostStatus::Text(status).c_str());
            ok = Succeeded("Open", status);
            if (ok && !session.PlayActions(options.actions))
                ok = false;
            if (ok && !options.render.empty() && !session.Render(options.render))
                ok = false;
            status = pde->vtable->Close(context);
            printf("Close: %s\n", HostStatus::Text(status).c_str());
            if (!Succeeded("Close", status))
                ok = false;
        }

        if (options.cancel) {
            printf("Sync: not called (cancelled)\n");
        } else if (!ok) {
            printf("Sync: not called (the run stopped)\n");
        } else {
            status = pde->vtable->Sync(context, session.Session(), false);
            printf("Sync (commit): %s\n", HostStatus::Text(status).c_str());
            session.ReportJob(CFBundleGetIdentifier(bundle));
            // A failed commit keeps the settings file as it was.
            ok = Succeeded("Sync (commit)", status) && session.SaveSettings();
        }

        if (initialized) {
            CFArrayRef titles = NULL;
            CFArrayRef values = NULL;
            status = pde->vtable->GetSummaryText(context, &titles, &values);
            printf("GetSummaryText: %s\n", HostStatus::Text(status).c_str());
            PrintSummary(titles, values);
            if (titles != NULL)
                CFRelease(titles);
            if (values != NULL)
                CFRelease(values);
            if (!Succeeded("GetSummaryText", status))
                ok = false;
        }

        status = pde->vtable->Terminate(context);
        printf("Terminate: %s\n", HostStatus::Text(status).c_str());
        if (!Succeeded("Terminate", status))
            ok = false;
    }
    if (kind != NULL)
        CFRelease(kind);
    if (session.Failed())
        ok = false;

    // One Release for the Retain above, one for the reference the query gave.
    PDEInterface* released = pde;
    status = pde->vtable->Release(&released);
    printf("Release: %s\n", HostStatus::Text(status).c_str());
    if (!Succeeded("Release", status))
        ok = false;
    released = pde;
    pde->vtable->Release(&released);
    return ok ? 0 : 1;
}
