/*
 * The constructor does all the work: it walks the session's keyword containers, builds popup parts
 * for each and offers them to the document, which may decline them. With a null session or
 * document nothing happens, and a container that yields no parts is skipped.
 */
#include "StResyncTonalisToPPDManager.h"
#include "KeywordContainer.h"
#include "TonalisPopupParts.h"
#include "TonalisSession.h"

#include "NUVPPD.h"

StResyncTonalisToPPDManager::StResyncTonalisToPPDManager(TonalisSession* session, NUVPPD* ppd)
{
    if (!session || !ppd)
        return;
    for (TonalisSession::KeywordIterator it = session->KeywordObjectBegin(); it != session->KeywordObjectEnd();
         ++it) {
        TonalisPopupParts parts;
        if (!parts.Make(it->second))
            continue;
        // A rebuilt popup takes over the items and the default; otherwise
        // the parts delete them.
        if (ppd->PPDReconcilePopupMenu(parts.keyword, parts.name, parts.items, parts.defaultKeyword)) {
            parts.items.MakeEmpty();
            parts.defaultKeyword = NULL;
        }
    }
}

StResyncTonalisToPPDManager::~StResyncTonalisToPPDManager()
{
}
