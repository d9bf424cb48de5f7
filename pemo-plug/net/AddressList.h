/*
 * Turns the resolver's linked list into values that hold their own address bytes, in the same
 * order, so that they stay usable once the list is freed.
 */
#pragma once

#include "TcpConnect.h"

#include <cstring>
#include <vector>

namespace pemo::net
{
// The resolver's list as ResolvedAddress values (addrinfo is the same on POSIX and Winsock).
template <typename AddressInfo>
std::vector<ResolvedAddress> copyAddresses (const AddressInfo* list)
{
    std::vector<ResolvedAddress> addresses;
    for (auto* entry = list; entry != nullptr; entry = entry->ai_next)
    {
        // An address longer than the fixed buffer would overrun it in the memcpy below, so such an
        // entry is skipped and the rest still count.
        if (entry->ai_addr == nullptr || entry->ai_addrlen > sizeof (ResolvedAddress::address))
            continue;

        ResolvedAddress address;
        address.family = entry->ai_family;
        address.socketType = entry->ai_socktype;
        address.protocol = entry->ai_protocol;
        address.length = static_cast<std::uint32_t> (entry->ai_addrlen);
        std::memcpy (address.address.data(), entry->ai_addr, entry->ai_addrlen);
        addresses.push_back (address);
    }
    return addresses;
}
} // namespace pemo::net
