#pragma once
// Test support: a name resolver that answers as the test says. It keeps every look-up it
// was given; a test completes one at once (an address list, none, a socket error) or
// later, from any thread.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ScriptApi/Networking/NetworkNameResolver.h"

namespace NuvroEngine::Networking
{
class TestNameResolver final : public NetworkNameResolver
{
public:
    enum class Answer
    {
        Addresses,
        NoAddress,
        Late,
    };

    // Takes itself out when it is still in place.
    ~TestNameResolver() override;

    void Resolve(std::shared_ptr<NetworkNameLookup> lookup) override;
    void AnswerWith(Answer answer, std::vector<std::string> addresses = {});
    // The look-ups so far, oldest first.
    std::vector<std::shared_ptr<NetworkNameLookup>> Lookups() const;
    std::vector<std::string> RequestedHosts() const;

private:
    mutable std::mutex m_Mutex;
    Answer m_Answer = Answer::Late;
    std::vector<std::string> m_Addresses;
    std::vector<std::shared_ptr<NetworkNameLookup>> m_Lookups;
};
} // namespace NuvroEngine::Networking
