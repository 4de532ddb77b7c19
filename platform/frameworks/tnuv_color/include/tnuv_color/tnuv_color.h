// tnuv_color: client library of the print server's colour services (colour
// defaults, colour sessions, profiles and device links).
//
// Every call returns an 8-bit status, 0 for success; the codes are those of
// tx10 (see <tx10/tx10.h>), a server code above 255 reads as 255. Calls that
// can run asynchronously take an NB ticket (tx10) as their last argument;
// every other call takes a last extra argument that callers pass as 0. Texts
// handed to the caller come from tessary_malloc and are released with
// tessary_free.
#ifndef TNUV_COLOR_TNUV_COLOR_H
#define TNUV_COLOR_TNUV_COLOR_H

#include <tx10/tx10.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TNUV_EXPORT __attribute__((visibility("default")))

typedef uint8_t TNUVStatus;

// ---- CLDF_ : colour defaults of one device ----
// name: the device's display name. The four texts and the mode are passed
// as the caller has them; the server ignores what it does not use.
TNUV_EXPORT TNUVStatus CLDF_openSession(TX10ServerRecord* handle, const char* name, const char* a,
                                        const char* b, const char* c, const char* d, int mode,
                                        TX10SessionRecord* session, NBTicket* ticket);
TNUV_EXPORT TNUVStatus CLDF_closeSession(TX10SessionRecord* session, int reserved);
// Moves to the next keyword (the first after the open); kTX10NotFoundErr past the last.
TNUV_EXPORT TNUVStatus CLDF_setNextKey(TX10SessionRecord* session, int reserved);
// Copies the current keyword into key (256 bytes, cut to 255 characters).
TNUV_EXPORT TNUVStatus CLDF_getCurrentKey(TX10SessionRecord* session, char key[256], int reserved);
// The current keyword's default value (NULL with status 0 when it has none).
TNUV_EXPORT TNUVStatus CLDF_getDefaultValue(TX10SessionRecord* session, char** text, int reserved);
// The current keyword's next value, in the server's order; kTX10NotFoundErr after the last.
TNUV_EXPORT TNUVStatus CLDF_getNextValue(TX10SessionRecord* session, char** value, int reserved);

// ---- COLR_ : colour session ----
TNUV_EXPORT TNUVStatus COLR_openSession(TX10ServerRecord* handle, const char* name, const char* set,
                                        const char* account, const char* locale, const char* client,
                                        const char* extra, TX10SessionRecord* session, NBTicket* ticket);
TNUV_EXPORT TNUVStatus COLR_closeSession(TX10SessionRecord* session, int reserved);

// ---- ICCM_ : profiles and device links (on a colour session) ----
// text: the profile id (may be NULL with status 0 when the server knows the
// description but gives no id).
TNUV_EXPORT TNUVStatus ICCM_mapDescriptionToProfile(TX10SessionRecord* session, const char* description,
                                                    char** text, int reserved);
// text: the device link's name; kTX10NotFoundErr when there is none.
TNUV_EXPORT TNUVStatus ICCM_doesDeviceLinkProfileExist(TX10SessionRecord* session, const char* source,
                                                       const char* destination, int limit, char** text,
                                                       int reserved);

#ifdef __cplusplus
}
#endif

#endif
