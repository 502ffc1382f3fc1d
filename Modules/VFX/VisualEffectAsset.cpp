/*
 * Stores and loads a compiled effect asset and keeps the data derived from it in step. One set of
 * field templates walks the infos and then the systems for reads and writes alike. On a read the
 * walk also recounts the expressions, empties processor caches and ends in AfterRead, which keeps
 * or clears the compiled data by runtime version and then builds the event attribute template. Two
 * counters shared by all assets track cached task processors: one lets an asset skip a drop when
 * nothing was cached since its last one, the other tells how many slots are filled.
 */
#include "Modules/VFX/Public/VisualEffectAsset.h"

#include <atomic>

#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/VFXTransferHelpers.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/Word.h"

TypeRecord VisualEffectAsset::s_Type;

// Derives the summary fields from m_Expressions in one pass. They are reset first, so a repeated
// call does not add up. Ops 1, 44, 44 and 45 give two curve bakes, one gradient bake and
// computesValues true. Code that fills m_Expressions by hand has to call this itself.
void VFXExpressionContainer::CountBakes()
{
    curveBakeCount = 0;
    gradientBakeCount = 0;
    readsMainCamera = false;
    computesValues = false;
    for (const VFXExpression& expression : m_Expressions)
    {
        // Stays false for an empty list and for one made up of ops 0 and 1 alone.
        computesValues = computesValues || (expression.op != 0 && expression.op != 1);
        curveBakeCount += expression.op == 44 ? 1 : 0;
        gradientBakeCount += expression.op == 45 ? 1 : 0;
        readsMainCamera = readsMainCamera || (expression.op >= 64 && expression.op <= 69);
    }
    ResolveEvaluationSteps();
}

// Drops the expressions with everything derived from them. It leaves computesValues true, whereas
// CountBakes on an empty list leaves it false, so the two do not end in the same state.
void VFXExpressionContainer::Clear()
{
    m_Expressions.clear();
    m_NeedsLocalToWorld = false;
    m_NeedsWorldToLocal = false;
    curveBakeCount = 0;
    gradientBakeCount = 0;
    readsMainCamera = false;
    computesValues = true;
    evaluationSteps.clear();
    evaluationStepWords = 0;
}

VisualEffectAsset::VisualEffectAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}

VisualEffectAsset::~VisualEffectAsset() = default;

void VisualEffectAsset::CleanupBeforeDestroy()
{
    // Effects playing this asset drop their systems before its descriptions go away.
    if (VFXManager* manager = GetVFXManager())
        manager->ReleaseEffectsOfAsset(*this);
    Super::CleanupBeforeDestroy();
}

namespace
{
// The order of the field calls is the order of the stored bytes, here and in the templates below.
// Moving one misreads data written before the move.
template<typename Fields>
void TransferMappings(Fields& fields, const char* name, dynamic_array<VFXMapping>& mappings)
{
    fields.Array(name, mappings, [&](VFXMapping& mapping) {
        fields.Record("data", "VFXMapping", &mapping, [&] {
            TransferPropertyNameID(fields, "nameId", mapping.nameId);
            fields.Basic("index", mapping.index);
        });
    });
    fields.Align();
}

template<typename Fields>
void TransferWords(Fields& fields, const char* name, dynamic_array<uint32_t>& words)
{
    fields.Array(name, words, [&](uint32_t& word) { fields.Basic("data", word); });
    fields.Align();
}

template<typename Fields>
void TransferLayout(Fields& fields, dynamic_array<VFXLayoutElementDesc>& layout)
{
    fields.Array("layout", layout, [&](VFXLayoutElementDesc& element) {
        fields.Record("data", "VFXLayoutElementDesc", &element, [&] {
            TransferPropertyNameID(fields, "name", element.name);
            fields.Basic("type", element.type);
            fields.Record("offset", "VFXLayoutOffset", &element.offset, [&] {
                fields.Basic("bucket", element.offset.bucket);
                fields.Basic("structure", element.offset.structure);
                fields.Basic("element", element.offset.element);
            });
        });
    });
    fields.Align();
}

template<typename Fields>
void TransferInfos(Fields& fields, VisualEffectInfo& infos)
{
    fields.Record("m_Infos", "VisualEffectInfo", &infos, [&] {
        VFXExpressionContainer& expressions = infos.m_Expressions;
        fields.Record("m_Expressions", "VFXExpressionContainer", &expressions, [&] {
            fields.Array("m_Expressions", expressions.m_Expressions, [&](VFXExpression& expression) {
                fields.Record("data", "Expression", &expression, [&] {
                    fields.Basic("op", expression.op);
                    fields.Basic("valueIndex", expression.valueIndex);
                    fields.Basic("data[0]", expression.data[0]);
                    fields.Basic("data[1]", expression.data[1]);
                    fields.Basic("data[2]", expression.data[2]);
                    fields.Basic("data[3]", expression.data[3]);
                });
            });
            fields.Align();
            fields.Basic("m_NeedsLocalToWorld", expressions.m_NeedsLocalToWorld);
            fields.Basic("m_NeedsWorldToLocal", expressions.m_NeedsWorldToLocal);
            // Pads the two bools, so that the next field starts on a word boundary.
            fields.Align();
            // The bake counts and evaluation steps have no stored fields, so a read derives them
            // once the expressions are in. An asset of another version is counted too and loses
            // the result again in AfterRead.
            if constexpr (Fields::kReading)
                expressions.CountBakes();
        });
        fields.Record("m_PropertySheet", "VFXPropertySheetSerializedBase", &infos.m_PropertySheet, [&] { infos.m_PropertySheet.TransferFields(fields); });
        TransferMappings(fields, "m_ExposedExpressions", infos.m_ExposedExpressions);
        fields.Array("m_Buffers", infos.m_Buffers, [&](VFXGPUBufferDesc& buffer) {
            fields.Record("data", "VFXGPUBufferDesc", &buffer, [&] {
                fields.Basic("type", buffer.type);
                fields.Basic("size", buffer.size);
                TransferLayout(fields, buffer.layout);
                fields.Basic("capacity", buffer.capacity);
                fields.Basic("stride", buffer.stride);
            });
        });
        fields.Align();
        fields.Array("m_CPUBuffers", infos.m_CPUBuffers, [&](VFXCPUBufferDesc& buffer) {
            fields.Record("data", "VFXCPUBufferDesc", &buffer, [&] {
                fields.Basic("capacity", buffer.capacity);
                fields.Basic("stride", buffer.stride);
                TransferLayout(fields, buffer.layout);
                fields.Record("initialData", "VFXCPUBufferData", &buffer.initialData, [&] { TransferWords(fields, "data", buffer.initialData); });
            });
        });
        fields.Align();
        fields.Array("m_Events", infos.m_Events, [&](VFXEventDesc& event) {
            fields.Record("data", "VFXEventDesc", &event, [&] {
                TransferPropertyNameID(fields, "name", event.name);
                TransferWords(fields, "playSystems", event.playSystems);
                TransferWords(fields, "stopSystems", event.stopSystems);
            });
        });
        fields.Align();
        // The version is stored behind the expressions, sheet, buffers and events. A reader has
        // taken all of those in before it knows the version, so the check cannot guard them and
        // waits for AfterRead.
        fields.Basic("m_RuntimeVersion", infos.m_RuntimeVersion);
        VFXRendererSettings& settings = infos.m_RendererSettings;
        fields.Record("m_RendererSettings", "VFXRendererSettings", &settings, [&] {
            fields.Basic("motionVectorGenerationMode", settings.motionVectorGenerationMode);
            fields.Basic("shadowCastingMode", settings.shadowCastingMode);
            fields.Basic("receiveShadows", settings.receiveShadows);
            // Pads the lone bool; without it the fields that follow would be read from shifted
            // positions.
            fields.Align();
            fields.Basic("reflectionProbeUsage", settings.reflectionProbeUsage);
            fields.Basic("lightProbeUsage", settings.lightProbeUsage);
        });
        fields.Basic("m_CullingFlags", infos.m_CullingFlags);
        fields.Basic("m_UpdateMode", infos.m_UpdateMode);
    });
}

template<typename Fields>
void TransferSystems(Fields& fields, dynamic_array<VFXSystemDesc>& systems)
{
    fields.Array("m_Systems", systems, [&](VFXSystemDesc& system) {
        fields.Record("data", "VFXSystemDesc", &system, [&] {
            fields.Basic("type", system.type);
            fields.Basic("flags", system.flags);
            fields.Basic("capacity", system.capacity);
            fields.Basic("layer", system.layer);
            TransferMappings(fields, "buffers", system.buffers);
            TransferMappings(fields, "values", system.values);
            fields.Array("tasks", system.tasks, [&](VFXTaskDesc& task) {
                fields.Record("data", "VFXTaskDesc", &task, [&] {
                    fields.Basic("type", task.type);
                    TransferMappings(fields, "buffers", task.buffers);
                    TransferMappings(fields, "values", task.values);
                    TransferMappings(fields, "params", task.params);
                    fields.Reference("processor", task.processor, "NamedObject");
                    // The cached object is not stored. A read can change the reference it was
                    // resolved from, so the old one has to go or the task would go on using it.
                    if constexpr (Fields::kReading)
                        task.cachedProcessor.Reset();
                });
            });
            fields.Align();
        });
    });
}
} // namespace

template<typename Fields>
void VisualEffectAsset::TransferFields(Fields& fields)
{
    TransferInfos(fields, m_Infos);
    TransferSystems(fields, m_Systems);
    fields.Align();
    // Runs after both parts are in. Placed before TransferSystems, its clearing would be undone by
    // the systems read afterwards.
    if constexpr (Fields::kReading)
        AfterRead();
}

NUVRO_DEFINE_FIELD_TRANSFERS(VisualEffectAsset)

void VisualEffectAsset::AfterRead()
{
    if (m_Infos.m_RuntimeVersion == kVFXRuntimeVersion)
    {
        BuildEventAttributeTemplate();
        return;
    }
    // Version 0 is emptied without a word, while any other mismatch warns, whether older or newer:
    // with 5 as the current version, 4 and 6 both do.
    if (m_Infos.m_RuntimeVersion != 0)
        DebugStringToFile(FormatString("The VisualEffectAsset (%s) was compiled with an outdated version of the Skelvane. It needs to be rebuilt.", GetName()).c_str(),
                          __FILE__, __LINE__, kLogModeScriptingWarning, GetInstanceID());
    // Renderer settings, culling flags, update mode and the version number itself are kept.
    // Because the number stays, an emptied asset that is written out and read again takes this
    // path again.
    m_Infos.m_PropertySheet.Clear();
    m_Infos.m_ExposedExpressions.clear();
    m_Infos.m_Expressions.Clear();
    m_Systems.clear();
    m_Infos.m_Events.clear();
    m_Infos.m_Buffers.clear();
    m_Infos.m_CPUBuffers.clear();
    // Has to follow the clearing of m_CPUBuffers, or the template would describe a buffer that is
    // gone.
    BuildEventAttributeTemplate();
}

void VisualEffectAsset::InitializeValueContainer(VFXValueContainer& values) const
{
    values.InitializeFromAsset(m_Infos.m_Expressions.m_Expressions, m_Infos.m_PropertySheet);
}

namespace
{
// Processors cached so far by every asset. An asset that dropped its processors when the
// count stood where it stands now holds none.
std::atomic<uint64_t> s_ProcessorCacheCount{0};
// Task slots holding a processor at present.
std::atomic<size_t> s_FilledProcessorSlots{0};
} // namespace

// Counts just the changes between empty and filled: null to A adds one, A to B leaves the count
// alone, B to null takes one away.
void VFXCachedProcessor::Set(Object* object)
{
    if ((m_Object == nullptr) != (object == nullptr))
    {
        if (object != nullptr)
            s_FilledProcessorSlots.fetch_add(1, std::memory_order_relaxed);
        else
            s_FilledProcessorSlots.fetch_sub(1, std::memory_order_relaxed);
    }
    m_Object = object;
}

// The number covers the tasks of all assets, so it means something only against an earlier
// reading. The relaxed load orders nothing else.
size_t VFXCachedProcessor::GetFilledCount()
{
    return s_FilledProcessorSlots.load(std::memory_order_relaxed);
}

// Walks the tasks only if some asset cached a processor since the last walk here. If the count
// stood at 3 then and another asset caches, it is 4 and this asset walks once, although it may
// hold nothing.
void VisualEffectAsset::InvalidateTaskProcessors()
{
    const uint64_t cached = s_ProcessorCacheCount.load(std::memory_order_relaxed);
    if (m_InvalidatedAtCacheCount == cached)
        return;
    for (VFXSystemDesc& system : m_Systems)
        for (VFXTaskDesc& task : system.tasks)
            task.cachedProcessor.Reset();
    // Stores the value loaded before the walk, so a processor cached in between leaves the two
    // unequal and the next call walks again.
    m_InvalidatedAtCacheCount = cached;
}

// Pairs the fill with a raised count. A Set without the raise could leave a filled slot that
// InvalidateTaskProcessors skips. A null processor changes neither the slot nor the counts.
void VisualEffectAsset::CacheTaskProcessor(const VFXTaskDesc& task, Object* processor)
{
    if (processor == nullptr)
        return;
    s_ProcessorCacheCount.fetch_add(1, std::memory_order_relaxed);
    const_cast<VFXTaskDesc&>(task).cachedProcessor.Set(processor);
}

// The first CPU buffer alone gives the layout of event attributes. With no buffers a default
// description is used, and the template ends up with stride 0.
void VisualEffectAsset::BuildEventAttributeTemplate()
{
    m_EventAttributeTemplate.Reset();
    m_EventAttributeTemplate.InitializeFromBufferDesc(m_Infos.m_CPUBuffers.empty() ? VFXCPUBufferDesc() : m_Infos.m_CPUBuffers[0]);
}

// Ties the type to its NamedObject base, its size and its factory. The fuzz entry and test
// fixtures run it during setup, before they make an asset.
void RegisterVisualEffectAssetClass()
{
    RegisterObjectClass({&VisualEffectAsset::s_Type, NamedObject::GetTypeStatic(), "VisualEffectAsset", "", "VFX", 2058629509, sizeof(VisualEffectAsset),
                         &ProduceObjectOfType<VisualEffectAsset>});
}
