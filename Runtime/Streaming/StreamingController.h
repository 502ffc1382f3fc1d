#pragma once
// Texture mip streaming settings. A StreamingController on a game object adds that
// object's view to mip streaming with a mip bias of its own: the view of the object's
// camera when it has one (and only while that camera is enabled), else a view made from
// its transform. The StreamingManager (global manager slot 18) keeps the enabled
// controllers in registration order and, once a frame in "EarlyUpdate/
// UpdateStreamingManager", hands their views and, when the quality level asks for it,
// those of every other camera to the texture streaming data.

#include <cstdint>
#include <list>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialization/TransferFwd.h"

struct ModuleCallbackRegistry;

class StreamingController : public Behaviour
{
public:
    typedef Behaviour Super;

    StreamingController(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_UpdateNode(this) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void ResetToDefaults() override { m_StreamingMipmapBias = 0.0f; }
    void Reset() override { m_StreamingMipmapBias = 0.0f; }
    // Joins the per-frame behaviour list and the manager's controllers while enabled and
    // active; leaves both (every entry of it) otherwise.
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    float GetStreamingMipmapBias() const { return m_StreamingMipmapBias; }
    void SetStreamingMipmapBias(float bias) { m_StreamingMipmapBias = bias; }

private:
    template<typename Fields>
    void TransferFields(Fields& fields);

    float m_StreamingMipmapBias = 0.0f;
    BehaviourListNode m_UpdateNode;
};

class StreamingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;

    // Takes over the views from the texture streaming data's own gathering and installs
    // the per-frame update.
    StreamingManager(MemLabelId label, int creationMode);
    ~StreamingManager() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void AddController(int32_t instanceID) { m_Controllers.push_back(instanceID); }
    void RemoveController(int32_t instanceID) { m_Controllers.remove(instanceID); }
    const std::list<int32_t>& GetControllers() const { return m_Controllers; }

    // Nothing unless the device supports mip streaming, streaming is on and play mode
    // runs. Controllers whose object is gone are skipped.
    void Update();

private:
    std::list<int32_t> m_Controllers;
};

StreamingManager* GetStreamingManager();
// Registers the module's descriptor and its two classes.
void RegisterStreamingModule(ModuleCallbackRegistry& registry);
void RegisterStreamingClasses();
bool IsStreamingModuleInitialized();
