// The registry of shared PPD documents. It is a static of the library, one
// per bundle: a process-wide Gestalt value cannot hold a 64-bit pointer.
#include "PPDUtils.h"

#include <new>

#include "NUVPPD.h"
#include "PointerList.h"

namespace {

// One listed document and the manager version of the build that listed it.
struct SharedPPDEntry {
    NUVPPD* mDocument;
    long mVersion;
};

// NULL while nothing is listed.
PointerList* gSharedPPDs = NULL;

}

bool InstallSharedPPDManager(NUVPPD* document)
{
    if (document == NULL)
        return false;
    if (gSharedPPDs == NULL) {
        gSharedPPDs = new (std::nothrow) PointerList;
        if (gSharedPPDs == NULL)
            return false;
    }
    SharedPPDEntry* entry = new (std::nothrow) SharedPPDEntry;
    if (entry == NULL)
        return false;
    entry->mDocument = document;
    entry->mVersion = PPDX::PPDXManagerVersion();
    if (gSharedPPDs->PushBack(entry).Node() == NULL) {
        delete entry;
        if (gSharedPPDs->Empty()) {
            delete gSharedPPDs;
            gSharedPPDs = NULL;
        }
        return false;
    }
    // The registry's own reference.
    document->Retain();
    return true;
}

NUVPPD* GetSharedPPDManager()
{
    if (gSharedPPDs == NULL)
        return NULL;
    NUVPPD* found = NULL;
    for (PointerListItr it = gSharedPPDs->Begin(); it != gSharedPPDs->End(); ++it) {
        SharedPPDEntry* entry = static_cast<SharedPPDEntry*>(*it);
        if (entry->mVersion == PPDX::PPDXManagerVersion())
            found = entry->mDocument;
    }
    // Only the document handed out gains a reference.
    if (found != NULL)
        found->Retain();
    return found;
}

void ReleasePPDManager()
{
    if (gSharedPPDs == NULL)
        return;
    PointerListItr it = gSharedPPDs->Begin();
    while (it != gSharedPPDs->End()) {
        SharedPPDEntry* entry = static_cast<SharedPPDEntry*>(*it);
        if (entry->mVersion != PPDX::PPDXManagerVersion()) {
            ++it;
            continue;
        }
        // The registry gives its reference back and forgets the document,
        // whether or not others still hold it.
        it = gSharedPPDs->Erase(it);
        NUVPPD* document = entry->mDocument;
        delete entry;
        document->Release();
    }
    if (gSharedPPDs->Empty()) {
        delete gSharedPPDs;
        gSharedPPDs = NULL;
    }
}
