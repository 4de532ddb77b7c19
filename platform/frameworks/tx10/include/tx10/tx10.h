// tx10: client library of the print server.
//
// Every call returns a 16-bit status, 0 for success (the codes are below and
// in platform/docs/frameworks.md). Calls that can run asynchronously take an
// NB ticket as their last argument (NULL: the call blocks); every other call
// takes a last extra argument that callers pass as 0.
//
// Memory: blocks the framework hands to the caller for release (attribute
// values and aux blocks, feature arrays, tray records, device messages) come
// from tessary_malloc and are released with tessary_free. Texts of the LOCL_
// family, the default locale and encoding, locale and encoding lists and the
// device display names stay the framework's: the caller never frees them;
// they live until the connection is closed.
#ifndef TX10_TX10_H
#define TX10_TX10_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TX10_EXPORT __attribute__((visibility("default")))

typedef int16_t TX10Status;

enum {
    kTX10NoErr = 0,
    kTX10ParamErr = 1,          // a NULL or malformed argument
    kTX10MemoryErr = 2,         // tessary_malloc failed
    kTX10ConnectErr = 3,        // the server cannot be reached (no listener, bad name)
    kTX10RefusedErr = 4,        // the server refused the connect or the account
    kTX10TimeoutErr = 5,        // no (complete) reply within the bound
    kTX10ConnectionLostErr = 6, // the server closed the connection
    kTX10ProtocolErr = 7,       // a malformed or oversized reply
    kTX10NotConnectedErr = 8,   // the server record is not connected
    kTX10NotFoundErr = 9,       // no such device, attribute, string, key or value
    kTX10SessionErr = 10,       // the session record is not open on the server
    kTX10CancelledErr = 11,     // the operation was cancelled
    kTX10BusyErr = 12,          // the ticket still carries a running operation
    kTX10ServerErr = 13         // the server failed the call (any other code may also come from it)
};

// Port used when the environment variable TX10_PORT is not set.
#define TX10_DEFAULT_PORT 7310

// The 52-byte server record. Its first word is the connection handle: non-zero
// while connected. The rest is reserved; callers clear the record before use.
typedef struct TX10ServerRecord {
    uint32_t connection;
    uint32_t reserved[12];
} TX10ServerRecord;

// The 8-byte session record filled by an open call.
typedef struct TX10SessionRecord {
    uint32_t connection;
    uint32_t session;
} TX10SessionRecord;

// The 8-byte NB ticket. A cleared ticket is idle; an idle ticket reads as a
// finished operation.
typedef struct NBTicket {
    uint32_t operation;
    uint32_t state;
} NBTicket;

// One paper-tray record of DEV_getTrayInfo. The texts of record k belong to
// tray k+1: texts[0] its media name, texts[1] its media type; either entry,
// or texts itself, may be NULL. The padding word keeps the pointer on an
// 8-byte boundary so the layout is the same for every compiler of this ABI.
typedef struct TX10TrayRecord {
    int32_t trayNumber;
    int32_t maxCapacity;
    int32_t currentLevel;
    int32_t mediaWeight;
    int32_t flags;
    int32_t padding;
    char** texts;
    int32_t textCount;
    int32_t reserved;
} TX10TrayRecord;

#ifdef __cplusplus
static_assert(sizeof(TX10ServerRecord) == 52, "server record is 52 bytes");
static_assert(sizeof(TX10SessionRecord) == 8, "session record is 8 bytes");
static_assert(sizeof(NBTicket) == 8, "NB ticket is 8 bytes");
static_assert(offsetof(TX10TrayRecord, texts) == 24, "tray texts follow six 32-bit words");
static_assert(sizeof(TX10TrayRecord) == 40, "tray record layout");
#else
_Static_assert(sizeof(TX10ServerRecord) == 52, "server record is 52 bytes");
_Static_assert(sizeof(TX10SessionRecord) == 8, "session record is 8 bytes");
_Static_assert(sizeof(NBTicket) == 8, "NB ticket is 8 bytes");
_Static_assert(offsetof(TX10TrayRecord, texts) == 24, "tray texts follow six 32-bit words");
_Static_assert(sizeof(TX10TrayRecord) == 40, "tray record layout");
#endif

// ---- INIT_ : connection ----
TX10_EXPORT TX10Status INIT_connectToServer(const char* name, const char* login, const char* password,
                                            TX10ServerRecord* record, NBTicket* ticket);
TX10_EXPORT TX10Status INIT_connectToNonStandardServer(const char* name, const char* login,
                                                       const char* password, const char* protocol,
                                                       int port, int option, int seconds,
                                                       TX10ServerRecord* record, NBTicket* ticket);
TX10_EXPORT TX10Status INIT_setTimeout(TX10ServerRecord* record, int seconds, int reserved);
TX10_EXPORT TX10Status INIT_disconnectFromServer(TX10ServerRecord* record, int reserved);

// ---- NB_ : tickets ----
// progress: below 100.0 while running, 100.0 once finished; status: the
// ticket's state (0 idle, 1 running, 2 finished, 3 cancelled); result: the
// finished operation's status. The outputs of an asynchronous call are
// written when a check or block first sees it finished, on the caller's
// thread.
TX10_EXPORT TX10Status NB_checkTicket(NBTicket* ticket, float* progress, int* status, short* result,
                                      int reserved);
TX10_EXPORT TX10Status NB_block(NBTicket* ticket, int reserved);
// Synchronous: once it returns the operation has ended and writes nothing.
TX10_EXPORT TX10Status NB_cancel(NBTicket* ticket, int reserved);
// Cancels what still runs and forgets the operation; the block itself is the
// caller's (release it with tessary_free).
TX10_EXPORT TX10Status NB_destroy(NBTicket* ticket, int reserved);

// ---- ATTR_ : device attributes ----
TX10_EXPORT TX10Status ATTR_openSession(TX10ServerRecord* handle, TX10SessionRecord* session,
                                        NBTicket* ticket);
TX10_EXPORT TX10Status ATTR_closeSession(TX10SessionRecord* session, int reserved);
// values: one tessary_malloc block, an array of count texts (values[0] the
// value as text); aux: one tessary_malloc block of count 32-bit value types.
TX10_EXPORT TX10Status ATTR_getAttributeValues(TX10SessionRecord* session, int device,
                                               const char* name, char*** values, void** aux,
                                               int* count, int reserved);
// scopes: a tessary_malloc block of count 32-bit scope numbers.
TX10_EXPORT TX10Status ATTR_getScopes(TX10SessionRecord* session, int32_t** scopes, int* count,
                                      int reserved);
// keys: one tessary_malloc block, an array of count attribute names.
TX10_EXPORT TX10Status ATTR_getAttributeKeys(TX10SessionRecord* session, int scope, char*** keys,
                                             int* count, int reserved);

// ---- DEV_ : devices ----
TX10_EXPORT TX10Status DEV_getNumDevices(TX10ServerRecord* handle, int* count, int reserved);
// names: the framework's array (not freed by the caller).
TX10_EXPORT TX10Status DEV_getPrettyDeviceNameList(TX10ServerRecord* handle, char*** names,
                                                   int* count, NBTicket* ticket);
// trays: one tessary_malloc block of count records with their texts.
TX10_EXPORT TX10Status DEV_getTrayInfo(TX10ServerRecord* handle, int device, TX10TrayRecord** trays,
                                       int* count, int reserved);
// first, second: tessary_malloc texts (NULL when the device has none).
TX10_EXPORT TX10Status DEV_getMessages(TX10ServerRecord* handle, int device, char** first,
                                       char** second, int reserved);

// ---- FEAT_ : server features ----
// names, values: one tessary_malloc block each, parallel arrays of count texts.
TX10_EXPORT TX10Status FEAT_getFeatureList(TX10ServerRecord* handle, char*** names, char*** values,
                                           int* count, int reserved);

// ---- JOBM_ : job management ----
TX10_EXPORT TX10Status JOBM_openSession(TX10ServerRecord* handle, TX10SessionRecord* session,
                                        NBTicket* ticket);
TX10_EXPORT TX10Status JOBM_closeSession(TX10SessionRecord* session, int reserved);
TX10_EXPORT TX10Status JOBM_getNumJobs(TX10SessionRecord* session, int* count, int reserved);

// ---- LOCL_ : localisation (every text stays the framework's) ----
TX10_EXPORT TX10Status LOCL_openSession(TX10ServerRecord* handle, int option, const char locale[64],
                                        const char encoding[64], TX10SessionRecord* session,
                                        NBTicket* ticket);
TX10_EXPORT TX10Status LOCL_closeSession(TX10SessionRecord* session, int reserved);
TX10_EXPORT TX10Status LOCL_cacheStrings(TX10SessionRecord* session, int reserved);
TX10_EXPORT TX10Status LOCL_getStringWithContext(TX10SessionRecord* session, const char* context,
                                                 const char* key, char** text, int reserved);
TX10_EXPORT TX10Status LOCL_getDefaultLocale(TX10ServerRecord* handle, char** text, int reserved);
TX10_EXPORT TX10Status LOCL_getDefaultEncoding(TX10ServerRecord* handle, char** text, int reserved);
TX10_EXPORT TX10Status LOCL_getLocales(TX10ServerRecord* handle, char*** list, int* count,
                                       int reserved);
TX10_EXPORT TX10Status LOCL_getEncodings(TX10ServerRecord* handle, char*** list, int* count,
                                         int reserved);

// ---- memory ----
// Blocks are zero-filled. tessary_free ignores NULL and blocks it did not hand out.
TX10_EXPORT void* tessary_malloc(size_t size);
TX10_EXPORT void tessary_free(void* block);
// Releases what the framework keeps for connections that are gone; live
// connections of the process stay as they are.
TX10_EXPORT void tessary_unload(void);

#ifdef __cplusplus
}
#endif

#endif
