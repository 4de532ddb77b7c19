/*
 * Turns a host name or dotted text into an IPv4 address. LookupHostAddress() does the work, trying
 * the text as a dotted address before it asks the resolver. The two Resolve functions wrap it and
 * give the result as text or as four bytes in network order.
 */
#include "HostResolution.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

uint32_t InetToAddr(char const* text)
{
    return text ? inet_addr(text) : INADDR_NONE;
}

int LookupHostAddress(char const* host, struct sockaddr_in* address)
{
    if (!host || !address)
        return 22;
    memset(address, 0, sizeof *address);
    in_addr_t dotted = inet_addr(host);
    if (dotted != INADDR_NONE) {
        address->sin_family = AF_INET;
        address->sin_addr.s_addr = dotted;
        return 0;
    }
    // getaddrinfo, unlike gethostbyname, is safe on the workers that call
    // this; IPv4 only, as the callers keep four address bytes.
    addrinfo hints;
    // getaddrinfo requires the unused hint fields to be zero.
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = NULL;
    if (getaddrinfo(host, NULL, &hints, &result) != 0 || !result)
        return 65;
    for (addrinfo* a = result; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr && a->ai_addrlen >= sizeof(sockaddr_in)) {
            const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            address->sin_family = AF_INET;
            memcpy(&address->sin_addr, &in->sin_addr, 4);
            freeaddrinfo(result);
            return 0;
        }
    }
    freeaddrinfo(result);
    return 65;
}

bool ResolveHostToAddrString(char const* host, char* text)
{
    sockaddr_in address;
    if (!text || LookupHostAddress(host, &address) != 0)
        return false;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&address.sin_addr);
    snprintf(text, 16, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return true;
}

bool ResolveHostToAddr(char const* host, uint32_t* address)
{
    sockaddr_in a;
    if (!address || LookupHostAddress(host, &a) != 0)
        return false;
    *address = a.sin_addr.s_addr;
    return true;
}
