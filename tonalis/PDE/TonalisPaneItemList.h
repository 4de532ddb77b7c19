// The pane's own feature controls: the popups, then the check boxes, of the
// colour roll-down that are neither expert features, server-fed options nor
// the colour mode, each group in PPD order.
#ifndef TONALIS_TONALISPANEITEMLIST_H
#define TONALIS_TONALISPANEITEMLIST_H

#include "TonalisPPDItemList.h"

class TonalisPaneItemList : public TonalisPPDItemList {
public:
    explicit TonalisPaneItemList(NUVPPD* document);
    virtual ~TonalisPaneItemList();

    virtual bool initialize();

    void verifyTonalisKeywords(NUVPPD* document, bool& expert, bool& server);

private:
    static bool IsPaneKeyword(char const* keyword);
};

#endif
