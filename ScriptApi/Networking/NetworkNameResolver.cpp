/*
 * Looks up a host name away from the calling thread and passes the outcome back through a record
 * guarded by a mutex. Resolve moves its share of the record into a detached thread, which keeps
 * the record alive even if the client drops its own. ResolveNow then ends in Complete or Fail, and
 * both go through Finish, which ignores a result once one is stored.
 */
#include "ScriptApi/Networking/NetworkNameResolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

namespace NuvroEngine::Networking
{
namespace
{
// Not owned: whoever sets a resolver must keep it alive until another, or null, is set.
std::atomic<NetworkNameResolver*> g_ActiveResolver{nullptr};

SystemNameResolver& SystemResolver()
{
    static SystemNameResolver resolver;
    return resolver;
}
} // namespace

void NetworkNameLookup::Complete(std::vector<std::string> addresses)
{
    Result result;
    result.outcome = addresses.empty() ? Outcome::NoAddress : Outcome::Addresses;
    result.addresses = std::move(addresses);
    Finish(std::move(result));
}

void NetworkNameLookup::Fail(int32_t socketError, std::string description)
{
    Result result;
    result.outcome = Outcome::SocketError;
    result.socketError = socketError;
    result.description = std::move(description);
    Finish(std::move(result));
}

void NetworkNameLookup::Finish(Result result)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Result.outcome == Outcome::Pending)
        m_Result = std::move(result);
}

bool NetworkNameLookup::Take(Result* result)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Moving m_Result out leaves its outcome as it was, not Pending, so without m_Taken a second
    // call would hand out an emptied result.
    if (m_Result.outcome == Outcome::Pending || m_Taken)
        return false;
    m_Taken = true;
    *result = std::move(m_Result);
    return true;
}

NetworkNameResolver& NetworkNameResolver::Active()
{
    NetworkNameResolver* resolver = g_ActiveResolver.load();
    return resolver != nullptr ? *resolver : SystemResolver();
}

void NetworkNameResolver::SetActive(NetworkNameResolver* resolver)
{
    g_ActiveResolver.store(resolver);
}

void SystemNameResolver::Resolve(std::shared_ptr<NetworkNameLookup> lookup)
{
    std::thread([lookup = std::move(lookup)] { ResolveNow(*lookup); }).detach();
}

void SystemNameResolver::ResolveNow(NetworkNameLookup& lookup)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo would list each address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(lookup.host().c_str(), nullptr, &hints, &found);
    if (status == EAI_NONAME || status == EAI_NODATA)
    {
        lookup.Complete({});
        return;
    }
    if (status != 0)
    {
        lookup.Fail(status, gai_strerror(status));
        return;
    }
    std::vector<std::string> addresses;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next)
    {
        char text[NI_MAXHOST];
        // An entry that cannot be turned into text is skipped; if none can, the outcome is
        // NoAddress.
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof(text), nullptr, 0, NI_NUMERICHOST) == 0)
            addresses.emplace_back(text);
    }
    freeaddrinfo(found);
    lookup.Complete(std::move(addresses));
}
} // namespace NuvroEngine::Networking
