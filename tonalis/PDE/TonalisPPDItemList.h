// The expert-colour list built from the PPD alone: one TonalisPPDItem for
// every popup of the colour roll-down whose keyword is an expert row of the
// colour keyword table. Also the base of the pane's list and of the
// server-fed list, with the roll-down look-up and progress forwarding.
#ifndef TONALIS_TONALISPPDITEMLIST_H
#define TONALIS_TONALISPPDITEMLIST_H

#include <MacTypes.h>

#include "TonalisItemList.h"

class NUVPPD;
class PPDXControls;
class PPDXRollDown;
class ProgressHandler;

class TonalisPPDItemList : public TonalisItemList {
public:
    // (document (not owned), build now, progress handler (not owned, may be NULL))
    TonalisPPDItemList(NUVPPD* document, bool build, ProgressHandler* handler);
    virtual ~TonalisPPDItemList();

    virtual unsigned long getTonalisErr();
    virtual bool setToDefaults();
    virtual bool isValid();

    virtual bool initialize();
    virtual void setPPD(NUVPPD* document);
    virtual bool rebuildFeatureList();
    virtual void resetFeatureList();
    virtual OSStatus initializeProgress();
    virtual OSStatus updateProgress(unsigned long code, char const* text);
    virtual OSStatus startProgress(unsigned long code, char const* text);
    virtual OSStatus endProgress(unsigned long code, char const* text);
    virtual OSStatus reportError(unsigned long code, unsigned long error, char const* text);
    virtual void setTonalisErr(unsigned long code);

    // The colour roll-down's controls; NULL (with the error set) when the
    // document, its groups or the roll-down is missing.
    PPDXControls* getPPDControlList();
    TonalisItem* getFirstFeature();
    TonalisItem* getNextFeature();
    NUVPPD* getPPD() const { return mPPD; }
    ProgressHandler* getProgressHandler() const { return mProgress; }

    // The roll-down "RZTonalis", else "RZColor"; NULL without one.
    static PPDXRollDown* FindColorRollDown(NUVPPD* document);

protected:
    NUVPPD* mPPD;
    bool mItemsFound;
    UInt32 mError;
    ProgressHandler* mProgress;
    TonalisItem* mFeatureCursor;
};

#endif
