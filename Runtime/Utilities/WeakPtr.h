#pragma once
// Weak pointers across threads. The owner creates one shared record naming itself and
// keeps the record's first reference; each WeakPtr adds one. When the owner goes
// away it clears the object pointer and drops its reference, so weak pointers then
// read null; the last reference frees the record with its label.

#include <atomic>

#include "Runtime/Utilities/ThreadSharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject<WeakPtrSharedData>
{
public:
    WeakPtrSharedData(MemLabelId label, void* object) : ThreadSharedObject(label), m_Object(object) {}
    ~WeakPtrSharedData() override = default;

    void* GetObjectPointer() const { return m_Object.load(std::memory_order_acquire); }
    // The owner's last act on the record: weak pointers read null from now on.
    void ClearObjectAndRelease()
    {
        m_Object.store(nullptr, std::memory_order_release);
        Release();
    }

private:
    std::atomic<void*> m_Object;
};

template<typename T>
class WeakPtr
{
public:
    struct SharedData : WeakPtrSharedData
    {
        SharedData(MemLabelId label, T* object) : WeakPtrSharedData(label, object) {}
        T* GetObject() const { return static_cast<T*>(GetObjectPointer()); }
    };

    WeakPtr() = default;
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data != nullptr)
            m_Data->AddRef();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr(WeakPtr&& other) noexcept : m_Data(other.m_Data) { other.m_Data = nullptr; }
    WeakPtr& operator=(WeakPtr other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        return *this;
    }
    ~WeakPtr()
    {
        if (m_Data != nullptr)
            m_Data->Release();
    }

    // Null once the owner went away.
    T* Get() const { return m_Data != nullptr ? m_Data->GetObject() : nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    SharedData* GetSharedData() const { return m_Data; }

private:
    SharedData* m_Data = nullptr;
};
