// Creates the server-fed popups of a PPD document from the colour defaults,
// one per keyword in the roll-down group "RZTonalis".
#ifndef CORVANTA_STTONALISTOPPDMANAGER_H
#define CORVANTA_STTONALISTOPPDMANAGER_H

class TonalisSession;
class NUVPPD;

class StTonalisToPPDManager {
public:
    StTonalisToPPDManager(TonalisSession* session, NUVPPD* ppd);
    virtual ~StTonalisToPPDManager();
};

#endif
