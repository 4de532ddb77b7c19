// Rebuilds the server-fed popups of a PPD document from the colour defaults.
#ifndef CORVANTA_STRESYNCTONALISTOPPDMANAGER_H
#define CORVANTA_STRESYNCTONALISTOPPDMANAGER_H

class TonalisSession;
class NUVPPD;

class StResyncTonalisToPPDManager {
public:
    StResyncTonalisToPPDManager(TonalisSession* session, NUVPPD* ppd);
    virtual ~StResyncTonalisToPPDManager();
};

#endif
