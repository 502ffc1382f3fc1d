#pragma once
// PlayableOutput: reads one playable of its graph (its source) and drives a target.
// Each kind of output hands the graph the processing steps it needs per update
// phase; ScriptPlayableOutput drives script playables without an engine target.

#include <cstdint>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Director/Core/PlayableHandles.h"
#include "Runtime/Utilities/dynamic_array.h"

class PlayableGraph;
struct PlayableFrameInfo;
class PlayableOutput;

// A processing function is called once per phase with every output that uses it.
typedef void (*PlayableOutputProcessFunc)(const dynamic_array<PlayableOutput*>& outputs, int updatePhase);

struct OutputProcessor
{
    PlayableOutputProcessFunc function = nullptr;
    int32_t updatePhase = kDirectorPhaseUpdate;
};

struct PlayableNotification
{
    HPlayable origin;
    ScriptObjectHandle notification;
    ScriptObjectHandle context;
};

class PlayableOutput
{
public:
    PlayableOutput(PlayableGraph* graph, const char* name);
    virtual ~PlayableOutput();
    PlayableOutput(const PlayableOutput&) = delete;
    PlayableOutput& operator=(const PlayableOutput&) = delete;

    virtual void OnDestroy() {}
    virtual ScriptingClassPtr GetScriptType() const;
    bool IsOfType(ScriptingClassPtr klass) const { return klass == GetScriptType(); }
    virtual PlayableDataType GetDataType() const = 0;
    virtual void GetProcessors(dynamic_array<OutputProcessor>& processors) = 0;
    // False when the playable produces neither script data nor the output's type.
    virtual bool SetSourcePlayable(Playable* playable);
    virtual void SetSourceOutputPort(int port) { m_SourceOutputPort = port; }
    virtual void Rebind() = 0;
    // Outputs that drive a scene object named by its instance ID (an audio source, a render
    // texture) take their target here, 0 for none; the others ignore it.
    virtual void SetTargetInstanceID(int32_t instanceID) { (void)instanceID; }
    virtual void OnPrepare(const PlayableFrameInfo& frameInfo, int outputIndex)
    {
        (void)frameInfo, (void)outputIndex;
    }

    HPlayableOutput GetHandle();
    // The source when its handle is valid and it is not waiting for destruction.
    Playable* GetSourcePlayable() const;
    HPlayable GetSourceHandle() const { return m_Source; }
    void ClearSource() { m_Source = HPlayable(); }
    int GetSourceOutputPort() const { return m_SourceOutputPort; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    uint32_t GetNameHash() const { return m_NameHash; }
    int32_t GetReferenceObject() const { return m_ReferenceObject; }
    void SetReferenceObject(int32_t instanceID) { m_ReferenceObject = instanceID; }
    ScriptingObjectPtr GetUserData() const { return m_UserData.Resolve(); }
    void SetUserData(ScriptingObjectPtr object);
    bool IsRebindPending() const { return m_RebindPending; }
    void SetRebindPending(bool pending) { m_RebindPending = pending; }

    // Notifications for script receivers.
    void PushNotification(HPlayable origin, ScriptingObjectPtr notification, ScriptingObjectPtr context);
    void AddNotificationReceiver(ScriptingObjectPtr receiver);
    void DeliverNotifications();
    size_t GetPendingNotificationCount() const { return m_PendingNotifications.size(); }
    size_t GetReceiverCount() const { return m_Receivers.size(); }
    // Releases every pending notification, receiver and the user data.
    void ReleaseScriptReferences();

    ListNode<PlayableOutput> m_ListNode;

private:
    void ClearPendingNotifications();
    void RemoveReceiver(size_t index);

    HandleNode* m_HandleNode = nullptr;
    PlayableGraph* m_Graph;
    HPlayable m_Source;
    float m_Weight = 1.0f;
    uint32_t m_NameHash;
    int32_t m_SourceOutputPort = 0;
    int32_t m_ReferenceObject = 0;
    ScriptObjectHandle m_UserData;
    bool m_RebindPending = false;
    dynamic_array<PlayableNotification> m_PendingNotifications;
    dynamic_array<ScriptObjectHandle> m_Receivers;
    dynamic_array<ScriptingMethodPtr> m_ReceiverMethods;
};

class ScriptPlayableOutput : public PlayableOutput
{
public:
    // Appended at the end of the graph's output list.
    static ScriptPlayableOutput* Create(PlayableGraph& graph, const char* name);

    ScriptPlayableOutput(PlayableGraph* graph, const char* name) : PlayableOutput(graph, name) {}
    ScriptingClassPtr GetScriptType() const override;
    PlayableDataType GetDataType() const override { return kPlayableDataScript; }
    void GetProcessors(dynamic_array<OutputProcessor>& processors) override;
    void Rebind() override {}

    // Walks each output's source tree once and calls ProcessFrame with its user data.
    static void ProcessOutputs(const dynamic_array<PlayableOutput*>& outputs, int updatePhase);
};
