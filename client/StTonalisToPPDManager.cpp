/*
 * The constructor creates a popup for each keyword container that yields parts, then runs a resync
 * over the same session and document.
 */
#include "StTonalisToPPDManager.h"
#include "KeywordContainer.h"
#include "StResyncTonalisToPPDManager.h"
#include "TonalisPopupParts.h"
#include "TonalisSession.h"

#include "NUVPPD.h"

StTonalisToPPDManager::StTonalisToPPDManager(TonalisSession* session, NUVPPD* ppd)
{
    if (!session || !ppd)
        return;
    for (TonalisSession::KeywordIterator it = session->KeywordObjectBegin(); it != session->KeywordObjectEnd();
         ++it) {
        TonalisPopupParts parts;
        if (!parts.Make(it->second))
            continue;
        // The document takes over the items and the default, whatever the result.
        ppd->PPDCreatePopupMenu("RZTonalis", parts.keyword, parts.name, parts.items, parts.defaultKeyword);
        // Emptying drops the pointers without deleting the items; otherwise the destructor of
        // parts would delete what the document now owns.
        parts.items.MakeEmpty();
        parts.defaultKeyword = NULL;
    }
    // Runs after the loop so that the popups exist, and builds fresh parts because the first ones
    // were handed over.
    StResyncTonalisToPPDManager resync(session, ppd);
}

StTonalisToPPDManager::~StTonalisToPPDManager()
{
}
