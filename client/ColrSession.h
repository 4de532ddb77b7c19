// The colour-management session: profile ids and device links.
//
// Setting: TNUV_COLOR_ACCOUNT, the account the session opens with ("GUEST").
#ifndef CORVANTA_COLRSESSION_H
#define CORVANTA_COLRSESSION_H

#include "TonalisSession.h"

#include <CoreFoundation/CoreFoundation.h>

class ColrSession : public TonalisSession {
public:
    ColrSession(Corvanta* owner, char const* name);
    virtual ~ColrSession();

    // The forms without a name reopen under the name kept (the colour
    // session's own, through the named forms below).
    using TonalisSession::OpenSession;
    using TonalisSession::OpenSessionAsync;
    virtual OSErr CloseSession();
    virtual OSErr OpenSession(char const* name);
    virtual AsyncTicket* OpenSessionAsync(char const* name);

    bool DescriptionToProfileID(char const* description, char* id);
    bool GetDeviceLinkNameByProfileID(char const* source, char const* destination, char* name,
                                      CFStringRef* localizedName);
    bool GetDeviceLinkNameByKeywords(char const* source, char const* destination, char* name,
                                     CFStringRef* localizedName);

private:
    char* mColrName;
    KeywordMap mColrKeywords;
};

#endif
