#pragma once
// The host-name look-up of a client's connect. A resolver starts the look-up and some
// other thread completes its record; the client takes the result from the record on the
// main thread, so a worker never touches a script object. The process uses the system
// resolver (getaddrinfo on a thread of its own) unless a test puts another in place.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace NuvroEngine::Networking
{
class NetworkNameLookup
{
public:
    enum class Outcome
    {
        Pending,
        Addresses,
        NoAddress,
        SocketError,
    };
    struct Result
    {
        Outcome outcome = Outcome::Pending;
        // The numeric address texts, in the order the look-up gave them.
        std::vector<std::string> addresses;
        int32_t socketError = 0;
        std::string description;
    };

    explicit NetworkNameLookup(std::string host) : m_Host(std::move(host)) {}
    const std::string& host() const { return m_Host; }

    // Any thread; the first completion wins.
    void Complete(std::vector<std::string> addresses);
    void Fail(int32_t socketError, std::string description);
    // Main thread: the result once it is there, and only once.
    bool Take(Result* result);

private:
    void Finish(Result result);

    const std::string m_Host;
    std::mutex m_Mutex;
    Result m_Result;
    bool m_Taken = false;
};

class NetworkNameResolver
{
public:
    virtual ~NetworkNameResolver() = default;
    virtual void Resolve(std::shared_ptr<NetworkNameLookup> lookup) = 0;

    // The resolver in use: the system's unless one is set; null puts the system's back.
    static NetworkNameResolver& Active();
    static void SetActive(NetworkNameResolver* resolver);
};

// getaddrinfo for datagram sockets of either family, on a detached thread that holds only
// the look-up record.
class SystemNameResolver final : public NetworkNameResolver
{
public:
    void Resolve(std::shared_ptr<NetworkNameLookup> lookup) override;
    // The same work on the calling thread.
    static void ResolveNow(NetworkNameLookup& lookup);
};
} // namespace NuvroEngine::Networking
