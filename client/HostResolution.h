// Turning a server name or dotted address into an IPv4 address.
#ifndef CORVANTA_HOSTRESOLUTION_H
#define CORVANTA_HOSTRESOLUTION_H

#include <netinet/in.h>
#include <stdint.h>

// The address in network order; all ones when the text is no dotted quad.
uint32_t InetToAddr(char const* text);
// 0 resolved, 22 (EINVAL) a NULL argument, 65 (EHOSTUNREACH) no IPv4 address.
int LookupHostAddress(char const* host, struct sockaddr_in* address);
// Writes the address as "a.b.c.d" (at most 15 characters and a NUL).
bool ResolveHostToAddrString(char const* host, char* text);
bool ResolveHostToAddr(char const* host, uint32_t* address);

#endif
