/*
 * Keeps nested meta flags on a stack and offers each object reference, with the combined flags, to
 * the functor. TransferPPtr puts a push and a pop around the functor call, so one reference's
 * flags do not leak into the next.
 */
#include "Runtime/Serialization/RemapTransfer.h"

#include "Runtime/Logging/LogAssert.h"

TransferVisitorBase::TransferVisitorBase(int options, bool writeBack)
    : m_Options(options), m_MetaFlagStack(kMemTempAlloc), m_WriteBack(writeBack)
{
    m_MetaFlagStack.reserve(4);
    // The bottom 0 is never popped, so back() has a value even with no push outstanding.
    m_MetaFlagStack.push_back(0);
}

void TransferVisitorBase::PushMetaFlags(uint32_t flags)
{
    // Inner levels inherit the outer flags: 4 pushed over 1 gives 5.
    m_CurrentMetaFlags = flags | m_MetaFlagStack.back();
    m_MetaFlagStack.push_back(m_CurrentMetaFlags);
}

void TransferVisitorBase::PopMetaFlags()
{
    AssertMsg(m_MetaFlagStack.size() > 1, "Meta flags popped without a push");
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.resize_uninitialized(m_MetaFlagStack.size() - 1);
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}

void RemapTransfer::TransferPPtr(int32_t& instanceID, const char* name, uint32_t metaFlags)
{
    (void)name;
    if (metaFlags != 0)
        PushMetaFlags(metaFlags);
    if (m_Functor != nullptr)
    {
        const int32_t result = m_Functor->GenerateID(instanceID, m_CurrentMetaFlags);
        if (m_WriteBack)
            instanceID = result;
    }
    if (metaFlags != 0)
        PopMetaFlags();
}
