#pragma once
// The reference-walking visitor: classes hand it every object reference they hold;
// it passes each to a functor and, with write back, stores the functor's answer.

#include <cstdint>

#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/dynamic_array.h"

class GenerateIDFunctor
{
public:
    virtual int32_t GenerateID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

class TransferVisitorBase
{
public:
    TransferVisitorBase(int options, bool writeBack);

    int GetOptions() const { return m_Options; }
    void* GetUserData() const { return m_UserData; }
    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool IsWriteBack() const { return m_WriteBack; }

    void PushMetaFlags(uint32_t flags);
    void PopMetaFlags();
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

protected:
    int m_Options;
    void* m_UserData = nullptr;
    int m_MemLabel = 0;
    GenerateIDFunctor* m_Functor = nullptr;
    dynamic_array<uint32_t> m_MetaFlagStack;
    uint32_t m_CurrentMetaFlags = 0;
    bool m_WriteBack;
};

class RemapTransfer : public TransferVisitorBase
{
public:
    RemapTransfer(int options, bool writeBack) : TransferVisitorBase(options, writeBack) {}

    void TransferPPtr(int32_t& instanceID, const char* name, uint32_t metaFlags);
    // Fields that are not references are skipped.
    void Align() {}
    void SetVersion(int) {}
};
