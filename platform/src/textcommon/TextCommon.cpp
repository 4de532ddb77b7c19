/*
 * Answers the application's text encoding from NUVGetApplicationEncoding, cast to TextEncoding.
 */
#include <Carbon/TextCommon.h>

TextEncoding GetApplicationTextEncoding(void)
{
    return (TextEncoding)NUVGetApplicationEncoding();
}
