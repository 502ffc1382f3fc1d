/*
 * Records each look-up it receives and, by the answer set beforehand, either completes it inside
 * Resolve or leaves it open for the test to finish; one mutex guards the answer, the addresses and
 * the recorded look-ups.
 */
#include "ScriptApi/Networking/TestNameResolver.h"

namespace NuvroEngine::Networking
{
TestNameResolver::~TestNameResolver()
{
    if (&NetworkNameResolver::Active() == this)
        NetworkNameResolver::SetActive(nullptr);
}

void TestNameResolver::Resolve(std::shared_ptr<NetworkNameLookup> lookup)
{
    Answer answer;
    std::vector<std::string> addresses;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lookups.push_back(lookup);
        answer = m_Answer;
        addresses = m_Addresses;
    }
    // Completion happens after the lock is released, so code it triggers can call back into this
    // resolver without blocking on m_Mutex. With Late neither branch runs.
    if (answer == Answer::Addresses)
        lookup->Complete(std::move(addresses));
    else if (answer == Answer::NoAddress)
        lookup->Complete({});
}

void TestNameResolver::AnswerWith(Answer answer, std::vector<std::string> addresses)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Answer = answer;
    m_Addresses = std::move(addresses);
}

std::vector<std::shared_ptr<NetworkNameLookup>> TestNameResolver::Lookups() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Lookups;
}

std::vector<std::string> TestNameResolver::RequestedHosts() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> hosts;
    for (const auto& lookup : m_Lookups)
        hosts.push_back(lookup->host());
    return hosts;
}
} // namespace NuvroEngine::Networking
