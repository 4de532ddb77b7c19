// The colour defaults of one device: keywords with their values and defaults.
#ifndef CORVANTA_TONALISSESSION_H
#define CORVANTA_TONALISSESSION_H

#include "SessionBasedClass.h"

#include <tnuv_color/tnuv_color.h>

#include <map>
#include <string>

class KeywordContainer;

class TonalisSession : public SessionBasedClass {
public:
    typedef std::map<std::string, KeywordContainer*> KeywordMap;
    typedef KeywordMap::iterator KeywordIterator;

    TonalisSession(Corvanta* owner, char const* name);
    virtual ~TonalisSession();

    virtual OSErr OpenSession();
    virtual AsyncTicket* OpenSessionAsync();
    virtual OSErr CloseSession();
    virtual OSErr OpenSession(char const* name);
    virtual AsyncTicket* OpenSessionAsync(char const* name);

    UInt8 GetColorSettings();
    KeywordIterator KeywordObjectBegin() { return mKeywords.begin(); }
    KeywordIterator KeywordObjectEnd() { return mKeywords.end(); }
    KeywordContainer* GetKeywordObject(char* keyword);
    char const* GetSessionName() const { return mName; }

protected:
    static void ReplaceName(char*& stored, char const* name);
    // The ticket through which the caller follows an asynchronous open that
    // the call with this status started; NULL when none can be had.
    AsyncTicket* TicketForOpen(TNUVStatus status);

private:
    char* mName;
    KeywordMap mKeywords;
};

#endif
