#pragma once
// A first-in first-out pool of engine objects kept for reuse between frames. Objects come
// from the pool's constructor function (or T's own constructor), go back with Put, and are
// disposed of by its destructor function (by default: destroyed at once). An object the
// engine destroyed while pooled is dropped and replaced by a new one.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Nuvro::MeshBuilding
{
namespace InstancePoolDetail
{
// The constructed class of the generic definition over the element class.
ScriptRuntime::Class* InflateInstancePool(ScriptRuntime::Class* element, uint32_t instanceSize, ScriptRuntime::ConstructFunction construct,
                                          ScriptRuntime::TraverseFunction traverse);
} // namespace InstancePoolDetail

template<typename T>
class InstancePool final : public ScriptRuntime::Object
{
public:
    using ObjectRef = ScriptRuntime::Ref<T>;
    using Constructor = std::function<ObjectRef()>;
    using Destructor = std::function<void(const ObjectRef&)>;

    static ScriptRuntime::Class* InflateScriptClass()
    {
        return InstancePoolDetail::InflateInstancePool(ScriptRuntime::ClassOf<T>(), sizeof(InstancePool), &ScriptRuntime::ConstructInstance<InstancePool>, &Traverse);
    }
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
    {
        for (ObjectRef& pooled : static_cast<InstancePool*>(object)->m_Pool)
            visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&pooled));
    }

    // min(initialCount, desiredSize) objects made at once; empty functions take the
    // defaults.
    static ScriptRuntime::Ref<InstancePool> New(int32_t initialCount, int32_t desiredSize, Constructor constructor = nullptr, Destructor destructor = nullptr)
    {
        ScriptRuntime::Ref<InstancePool> pool = ScriptRuntime::New<InstancePool>();
        pool->m_Constructor = std::move(constructor);
        pool->m_Destructor = destructor != nullptr ? std::move(destructor) : DefaultDestructor();
        pool->desiredSize = desiredSize;
        for (int32_t i = 0; i < std::min(initialCount, desiredSize); ++i)
            pool->m_Pool.push_back(pool->Make());
        return pool;
    }

    // The oldest pooled object, or a new one when none is left alive.
    ObjectRef Get()
    {
        ObjectRef taken;
        if (!m_Pool.empty())
        {
            taken = std::move(m_Pool.front());
            m_Pool.pop_front();
        }
        if (NuvroEngine::Object::op_Equality(taken.Get(), nullptr))
            return Make();
        return taken;
    }
    // Keeps the object while the pool is below its size; beyond it the object goes to the
    // pool's destructor function, so a pool that disposes of its objects its own way does
    // so for these too.
    void Put(const ObjectRef& object)
    {
        if (static_cast<int32_t>(m_Pool.size()) >= desiredSize)
        {
            m_Destructor(object);
            return;
        }
        m_Pool.push_back(object);
    }
    // Every pooled object, oldest first, to the destructor function.
    void Empty()
    {
        const size_t count = m_Pool.size();
        for (size_t i = 0; i < count && !m_Pool.empty(); ++i)
        {
            ObjectRef pooled = std::move(m_Pool.front());
            m_Pool.pop_front();
            m_Destructor(pooled);
        }
    }
    void Dispose() { Empty(); }
    int32_t Count() const { return static_cast<int32_t>(m_Pool.size()); }

    static void DestroyObject(const ObjectRef& object) { NuvroEngine::Object::DestroyImmediate(object.Get()); }

    int32_t desiredSize = 0;

private:
    // One per element type, shared by every pool of T made without a destructor.
    static const Destructor& DefaultDestructor()
    {
        static const Destructor destroy = [](const ObjectRef& object) { DestroyObject(object); };
        return destroy;
    }
    ObjectRef Make() { return m_Constructor != nullptr ? m_Constructor() : ScriptRuntime::New<T>(); }

    Constructor m_Constructor;
    Destructor m_Destructor;
    std::deque<ObjectRef> m_Pool;
};
} // namespace Nuvro::MeshBuilding
