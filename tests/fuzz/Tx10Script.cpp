/*
 * Drives the client libraries through one fixed sequence: connect, query the devices, open and
 * close one session after another, disconnect, unload. The mode picks the connect call and whether
 * calls that take a ticket run through one, in which case Finish waits and turns the ticket into a
 * plain status. A failed call does not end the sequence; later calls run on the same server
 * record, so their error paths are exercised too. The live block count taken at the start is
 * compared at the end, so whatever the sequence obtains must be given back by then.
 */
#include "Tx10Script.h"

#include <string.h>
#include <unistd.h>

#include <tnuv_color/tnuv_color.h>
#include <tx10/tx10.h>
#include <tx10/tx10_debug.h>

#include "FuzzSupport.h"

namespace {

// The end of an asynchronous call; the call's own status when it did not start.
int Finish(TX10Status started, NBTicket* ticket, unsigned mode)
{
    // Without a ticket the call has already run to its end, so its return value is the final
    // status.
    if (started != 0 || ticket == NULL)
        return started;
    if (mode & kTx10ScriptPoll) {
        for (;;) {
            float progress = 0;
            int state = 0;
            short result = 0;
            FUZZ_CHECK(NB_checkTicket(ticket, &progress, &state, &result, 0) == 0);
            // State 1 means still running. Any other state ends the polling, and progress must
            // then be exactly 100; while running it must stay from 0 to below 100.
            if (state != 1) {
                FUZZ_CHECK(progress == 100.0f);
                return result;
            }
            FUZZ_CHECK(progress >= 0.0f && progress < 100.0f);
            usleep(1000);
        }
    }
    // NB_block reports only whether the wait worked; the status of the call itself is fetched from
    // the ticket afterwards.
    FUZZ_CHECK(NB_block(ticket, 0) == 0);
    short result = 0;
    int state = 0;
    FUZZ_CHECK(NB_checkTicket(ticket, NULL, &state, &result, 0) == 0);
    FUZZ_CHECK(state == 0);
    return result;
}

void CheckTexts(char** texts, int count)
{
    FUZZ_CHECK(count >= 0);
    FUZZ_CHECK(count == 0 || texts != NULL);
    for (int i = 0; i < count; ++i) {
        // The strlen that follows reads up to the terminator, so under a memory checker a text
        // without one shows up as a bad read.
        FUZZ_CHECK(texts[i] != NULL);
        (void)strlen(texts[i]);
    }
}

} // namespace

int RunTx10Script(unsigned mode)
{
    // Must be taken before the first library call, since it is the baseline for the leak check at
    // the end.
    size_t const blocksBefore = tessary_debugLiveBlocks();
    NBTicket ticketStore;
    memset(&ticketStore, 0, sizeof ticketStore);
    // One ticket serves the whole run. That works because each asynchronous call is finished
    // before the next one starts.
    NBTicket* ticket = (mode & kTx10ScriptTickets) ? &ticketStore : NULL;
    int ok = 0;

    TX10ServerRecord server;
    memset(&server, 0, sizeof server);
    int s;
    if (mode & kTx10ScriptNonStandard)
        s = Finish(INIT_connectToNonStandardServer("127.0.0.1", "admin", "secret", "tcp", 0, 0, 1, &server, ticket),
                   ticket, mode);
    else
        s = Finish(INIT_connectToServer("127.0.0.1", "GUEST", "", &server, ticket), ticket, mode);
    // The connection field must be nonzero exactly when the connect succeeded; the disconnect at
    // the end relies on it.
    FUZZ_CHECK((s == 0) == (server.connection != 0));
    ok += s == 0;
    ok += INIT_setTimeout(&server, 0, 0) == 0;

    // Starting from -1 shows that the call itself stores the count: even on failure it must have
    // written 0.
    int count = -1;
    s = DEV_getNumDevices(&server, &count, 0);
    FUZZ_CHECK(s != 0 ? count == 0 : count >= 0);
    ok += s == 0;

    char** names = NULL;
    count = 0;
    s = Finish(DEV_getPrettyDeviceNameList(&server, &names, &count, ticket), ticket, mode);
    if (s == 0)
        CheckTexts(names, count);
    ok += s == 0;

    TX10TrayRecord* trays = NULL;
    s = DEV_getTrayInfo(&server, 0, &trays, &count, 0);
    if (s == 0) {
        // An empty answer must come with a null array, and a null array with a count of 0.
        FUZZ_CHECK(count >= 0 && (count == 0) == (trays == NULL));
        for (int i = 0; i < count; ++i) {
            // The two text slots must exist, but either text may be null.
            FUZZ_CHECK(trays[i].textCount == 2 && trays[i].texts != NULL);
            for (int t = 0; t < 2; ++t)
                if (trays[i].texts[t] != NULL)
                    (void)strlen(trays[i].texts[t]);
        }
        tessary_free(trays);
    } else {
        FUZZ_CHECK(trays == NULL && count == 0);
    }
    ok += s == 0;

    char* first = NULL;
    char* second = NULL;
    s = DEV_getMessages(&server, 0, &first, &second, 0);
    if (first != NULL)
        (void)strlen(first);
    if (second != NULL)
        (void)strlen(second);
    // A success may leave either text null, but a failure must leave both null, so the two frees
    // below get nothing stale.
    FUZZ_CHECK(s == 0 || (first == NULL && second == NULL));
    tessary_free(first);
    tessary_free(second);
    ok += s == 0;

    char** featureNames = NULL;
    char** featureValues = NULL;
    s = FEAT_getFeatureList(&server, &featureNames, &featureValues, &count, 0);
    if (s == 0) {
        // Names and values share one count, so both arrays must hold that many texts.
        CheckTexts(featureNames, count);
        CheckTexts(featureValues, count);
    }
    tessary_free(featureNames);
    tessary_free(featureValues);
    ok += s == 0;

    TX10SessionRecord session;
    memset(&session, 0, sizeof session);
    s = Finish(ATTR_openSession(&server, &session, ticket), ticket, mode);
    ok += s == 0;
    {
        char** values = NULL;
        void* aux = NULL;
        s = ATTR_getAttributeValues(&session, 0, "vidInputNumOfTrays", &values, &aux, &count, 0);
        if (s == 0)
            CheckTexts(values, count);
        tessary_free(values);
        tessary_free(aux);
        ok += s == 0;
        int32_t* scopes = NULL;
        s = ATTR_getScopes(&session, &scopes, &count, 0);
        FUZZ_CHECK(s != 0 || count == 0 || scopes != NULL);
        // The first reported scope is used for the key query, or 0 when the call failed or listed
        // none. It is copied out before the array is freed.
        int const scope = s == 0 && count > 0 ? scopes[0] : 0;
        tessary_free(scopes);
        ok += s == 0;
        char** keys = NULL;
        s = ATTR_getAttributeKeys(&session, scope, &keys, &count, 0);
        if (s == 0)
            CheckTexts(keys, count);
        tessary_free(keys);
        ok += s == 0;
    }
    // Called even when the open failed, in which case it gets whatever that left in the zeroed
    // record.
    ok += ATTR_closeSession(&session, 0) == 0;

    // The record is reused for the next kind of session, so it is cleared first to carry nothing
    // over from the closed one.
    memset(&session, 0, sizeof session);
    s = Finish(JOBM_openSession(&server, &session, ticket), ticket, mode);
    ok += s == 0;
    s = JOBM_getNumJobs(&session, &count, 0);
    FUZZ_CHECK(s != 0 || count >= 0);
    ok += s == 0;
    ok += JOBM_closeSession(&session, 0) == 0;

    char* text = NULL;
    ok += LOCL_getDefaultLocale(&server, &text, 0) == 0;
    if (text != NULL)
        (void)strlen(text);
    ok += LOCL_getDefaultEncoding(&server, &text, 0) == 0;
    if (text != NULL)
        (void)strlen(text);
    char** list = NULL;
    s = LOCL_getLocales(&server, &list, &count, 0);
    if (s == 0)
        CheckTexts(list, count);
    ok += s == 0;
    s = LOCL_getEncodings(&server, &list, &count, 0);
    if (s == 0)
        CheckTexts(list, count);
    ok += s == 0;
    char locale[64] = "en_US";
    char encoding[64] = "UTF-8";
    memset(&session, 0, sizeof session);
    s = Finish(LOCL_openSession(&server, 0, locale, encoding, &session, ticket), ticket, mode);
    ok += s == 0;
    ok += LOCL_cacheStrings(&session, 0) == 0;
    // Cleared so that the check below judges what this call stored, not the text left by an
    // earlier one.
    text = NULL;
    s = LOCL_getStringWithContext(&session, NULL, "Ready", &text, 0);
    FUZZ_CHECK(s != 0 || text != NULL);
    ok += s == 0;
    s = LOCL_getStringWithContext(&session, "Tray", "Tray1", &text, 0);
    ok += s == 0;
    ok += LOCL_closeSession(&session, 0) == 0;

    // The colour framework, over the same connection.
    memset(&session, 0, sizeof session);
    s = Finish(CLDF_openSession(&server, "Ardex Press 7000", "", "", "", "", 0, &session, ticket), ticket, mode);
    ok += s == 0;
    // At most three keys with at most three further values each are read, which bounds the walk
    // whatever the server replies. These calls are not added to ok.
    for (int key = 0; key < 3; ++key) {
        if (CLDF_setNextKey(&session, 0) != 0)
            break;
        char current[256];
        // The buffer is filled with nonzero bytes, so a terminator found in it afterwards must
        // have been written by the call.
        memset(current, 'x', sizeof current);
        if (CLDF_getCurrentKey(&session, current, 0) == 0)
            FUZZ_CHECK(memchr(current, 0, sizeof current) != NULL);
        char* value = NULL;
        if (CLDF_getDefaultValue(&session, &value, 0) == 0 && value != NULL)
            (void)strlen(value);
        tessary_free(value);
        for (int n = 0; n < 3; ++n) {
            // The previous value was freed, so the pointer is cleared; a call that stores nothing
            // would otherwise lead to a second free of it.
            value = NULL;
            TNUVStatus const got = CLDF_getNextValue(&session, &value, 0);
            if (value != NULL)
                (void)strlen(value);
            // Freed before the status is looked at, so a value handed out along with an error does
            // not leak.
            tessary_free(value);
            if (got != 0)
                break;
        }
    }
    ok += CLDF_closeSession(&session, 0) == 0;

    memset(&session, 0, sizeof session);
    s = Finish(COLR_openSession(&server, "Ardex Press 7000", "default", "GUEST", "en_US", "fuzz", "", &session,
                                ticket),
               ticket, mode);
    ok += s == 0;
    text = NULL;
    s = ICCM_mapDescriptionToProfile(&session, "sRGB", &text, 0);
    if (text != NULL)
        (void)strlen(text);
    tessary_free(text);
    ok += s == 0;
    text = NULL;
    s = ICCM_doesDeviceLinkProfileExist(&session, "sRGB", "Press", 1, &text, 0);
    if (text != NULL)
        (void)strlen(text);
    tessary_free(text);
    ok += s == 0;
    ok += COLR_closeSession(&session, 0) == 0;

    // Without a connection there is nothing to disconnect, and the result is not checked as a
    // success.
    if (server.connection != 0)
        FUZZ_CHECK(INIT_disconnectFromServer(&server, 0) == 0);
    // Comes after the disconnect and before the counts, so that blocks the library frees on unload
    // are not reported as leaks.
    tessary_unload();
    // Everything the framework handed out went back.
    FUZZ_CHECK(tessary_debugLiveBlocks() == blocksBefore);
    // Connections are held to zero outright, while blocks are compared with the count at the
    // start.
    FUZZ_CHECK(tx10_debugLiveConnections() == 0);
    return ok;
}
