// The colour pane's two item lists: the expert list shown by the expert
// sheet (built from the PPD alone or, with a server name, from the print
// server) and the list of the pane's own feature controls. It builds the
// expert list at once or on a worker, keeps the outcome, walks both lists
// for the summary and the job's PostScript and answers the sheet's
// device-link questions.
//
// While a worker runs the expert list belongs to it: readers see none.
#ifndef TONALIS_EXPERTCOLORFEATURES_H
#define TONALIS_EXPERTCOLORFEATURES_H

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>

class ExpertColorFeaturesThread;
class NUVPPD;
class TonalisItem;
class TonalisItemList;
class TonalisPaneItemList;
class TonalisProgressHandler;

class ExpertColorFeatures {
public:
    // (PPD, two-way on, server name, fetch now, asynchronous, progress handler (not owned))
    ExpertColorFeatures(NUVPPD* ppd, bool twoWay, char const* serverName, bool fetch, bool async,
                        TonalisProgressHandler* handler);
    ~ExpertColorFeatures();

    // A worker still running is waited for first: it reads the PPD and the
    // server name and owns the expert list that these settings replace.
    void updateTonalisSettings(NUVPPD* ppd, bool twoWay, char const* serverName, bool fetch);

    // Main thread; both wait for a running worker first.
    void setPPD(NUVPPD* ppd);
    void setServerName(char const* name);
    void resetFeatures();
    // Builds a new expert list (on the worker, or directly); the list or NULL.
    TonalisItemList* refreshFeatures(TonalisProgressHandler* handler);
    // Starts a worker; a request made while one runs is dropped. 0.
    unsigned long getExpertColorFeaturesAsync(TonalisProgressHandler* handler);
    // Deletes the worker, waiting for its thread to end. 0.
    unsigned long cancelExpertColorFeaturesAsync();

    // NULL while a worker runs.
    TonalisItemList* getExpertColorFeatures();
    TonalisPaneItemList* getTonalisPaneItemList() { return mPaneList; }
    NUVPPD* getPDD() { return mPPD; }

    bool isAsyncMode() const { return mAsync; }
    void setAsyncMode(bool async) { mAsync = async; }
    void setProgressHandler(TonalisProgressHandler* handler) { mProgressHandler = handler; }
    TonalisProgressHandler* getProgressHandler() const { return mProgressHandler; }
    unsigned long getTonalisErr();
    void setTonalisErr(unsigned long error) { mError.store(error); }
    bool isValid();
    bool isWorkerRunning() const;
    bool DeviceLinkIsAvailable() const { return mDeviceLinkAvailable; }
    bool getDeviceLinkInfo();
    unsigned long verifyExpertColor(NUVPPD* ppd);
    char const* getServerName() const { return mServerName; }

    TonalisItem* FirstExpertColorItem();
    TonalisItem* NextExpertColorItem();
    TonalisItem* PrevItem();
    TonalisItem* CurrentExpertColorItem();
    TonalisItem* getCurrentExpertColorItem();
    TonalisItem* FirstTonalisItem();
    TonalisItem* NextTonalisItem();
    TonalisItem* CurrentTonalisItem();
    TonalisItem* getCurrentTonalisItem();

    // The next item's summary line; false once the list is done.
    bool getExpertColorFeatureInfo(CFMutableStringRef title, CFMutableStringRef value, bool& enabled);
    bool getTonalisPaneFeatureInfo(CFMutableStringRef title, CFMutableStringRef value, bool& enabled);

    // The next expert item's PostScript, two passes: a negative result is
    // the size needed, and the cursor stays on that item unless keepCursor.
    int getPostscriptFeatureData(unsigned char* buffer, int length, bool keepCursor);

    bool setFeaturesToDefaults();

    // Device-link names in the application text encoding, each in its own
    // static buffer overwritten by the next call; NULL when there is none.
    char const* RGBSeparationDeviceLinkExists(TonalisItem* source, TonalisItem* output);
    char const* CYMKSimulationDeviceLinkExists(TonalisItem* simulation, TonalisItem* output);

private:
    ExpertColorFeatures(ExpertColorFeatures const&);
    ExpertColorFeatures& operator=(ExpertColorFeatures const&);

    int ServerOnlyPostScript(TonalisItem* item, unsigned char* buffer, int length);
    int OutputProfilePostScript(TonalisItem* item, unsigned char* buffer, int length, bool& used);
    static bool NextSummaryLine(TonalisItem* (ExpertColorFeatures::*next)(), ExpertColorFeatures* self,
                                CFMutableStringRef title, CFMutableStringRef value, bool& enabled);

    TonalisItemList* mExpertList;
    TonalisPaneItemList* mPaneList;
    char* mServerName;
    NUVPPD* mPPD;
    TonalisItem* mExpertCursor;
    TonalisItem* mPaneCursor;
    ExpertColorFeaturesThread* mWorker;
    TonalisProgressHandler* mProgressHandler;
    std::atomic<unsigned long> mError;
    bool mAsync;
    bool mDeviceLinkAvailable;
};

#endif
