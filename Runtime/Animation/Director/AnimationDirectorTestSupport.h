/*
 * Builds small animation graphs in memory and evaluates them, so that a test can compare the
 * resulting values. A test makes clips, sets a value layout, binds each clip's curves to that
 * layout, creates playables and calls Evaluate, which leaves its result in m_Output. The shared
 * evaluation constant ties these steps together: layout and bindings are written into it, and
 * outputs are created from it. Settings that shape an output, such as the humanoid flag, therefore
 * have to be made before the layout is set. The fixture owns the outputs and value arrays it hands
 * out and frees them at the next layout or at tear-down.
 */
#pragma once
// Test support for the animation playables: an object model and graph manager per
// test, clips whose compiled form holds constant curves, an evaluation constant over
// a small value layout, and a recording animator.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"

// An animator that keeps its outputs in an AnimatorOutputList and records its calls.
class TestAnimator : public Animator
{
public:
    UpdateMode GetUpdateMode() const override { return m_UpdateMode; }
    void AddOutput(AnimationPlayableOutput& output) override
    {
        // The journal entry comes before the list changes, so the journal follows the order of the
        // calls.
        m_Journal.push_back("Add");
        m_Outputs.Add(output);
    }
    void RemoveOutput(AnimationPlayableOutput& output) override
    {
        m_Journal.push_back("Remove");
        m_Outputs.Remove(output);
    }
    void OnOutputRebind(AnimationPlayableOutput& output) override
    {
        m_Journal.push_back("Rebind");
        AnimationPlayable* source = output.GetResolvedSource();
        // A rebind whose source changed its topology leaves two entries, "Rebind" and then
        // "FullRebind". One without a source, or with an unchanged one, leaves just the first.
        if (source != nullptr && source->HasTopologyChanged())
            m_Journal.push_back("FullRebind");
        // The controllers are gathered again on every rebind, since the output's source may be a
        // different one now.
        m_Outputs.CollectControllers();
    }
    void PrepareAnimation(int phase) override { m_Journal.push_back("Prepare " + std::to_string(phase)); }
    void EvaluateAnimation(int phase) override { m_Journal.push_back("Evaluate " + std::to_string(phase)); }
    Playable* GetOwnControllerPlayable() const override { return m_Outputs.GetOwnControllerPlayable(); }

    UpdateMode m_UpdateMode = kUpdateNormal;
    AnimatorOutputList m_Outputs;
    std::vector<std::string> m_Journal;
};

// Fixture for playable tests. Derived fixtures call SetUp of this class first, then change
// m_Constant and set their layout.
class AnimationDirectorTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        // The base comes first, so that the object model is up before the graph is created.
        ObjectModelTest::SetUp();
        // Clip playables keep pointers to their binding records: the records never move.
        m_Bindings.reserve(64);
        m_Graph = GetPlayableGraphManager().CreateGraph("test.Animator").Resolve();
    }
    void TearDown() override
    {
        // Runs in the reverse order of set-up: evaluation memory, then graphs, and the object
        // model last.
        DestroyLayout();
        DestroyPlayableGraphManager();
        ObjectModelTest::TearDown();
    }
    void RegisterTestClasses() override { RegisterAnimationClipClasses(); }

    // A clip of the given length whose compiled form holds one constant curve per value.
    AnimationClip& ConstantClip(std::initializer_list<float> curveValues, float length = 1.0f, bool loop = true)
    {
        AnimationClip* clip = NewObject<AnimationClip>();
        // The constant, the curves and their values all come from the clip's own allocator, so the
        // fixture keeps no list of them and frees none.
        kolvex::memory::ChainedAllocator& allocator = clip->GetMuscleClipAllocator();
        kolvex::ClipMuscleConstant* constant = kolvex::CreateClipMuscleConstant(allocator);
        constant->m_StopTime = length;
        constant->m_LoopTime = loop;
        kolvex::Clip* curves = kolvex::CreateClip(allocator);
        kolvex::AllocateCountedArray(curves->m_ConstantClip.data, uint32_t(curveValues.size()), allocator);
        uint32_t i = 0;
        for (float value : curveValues)
            curves->m_ConstantClip.data[i++] = value;
        constant->m_Clip.Set(curves);
        // The size is computed from the finished constant, so this follows the filling and linking
        // of the curves.
        clip->SetMuscleClip(constant, kolvex::GetClipMuscleConstantBlockSize(*constant));
        return *clip;
    }

    // A clip of evenly spaced frames (frame-major, every frame the same number of curves)
    // from time 0 at `sampleRate` frames per second.
    AnimationClip& DenseClip(std::initializer_list<std::initializer_list<float>> frames, float sampleRate, float length, bool loop = false)
    {
        AnimationClip* clip = NewObject<AnimationClip>();
        kolvex::memory::ChainedAllocator& allocator = clip->GetMuscleClipAllocator();
        kolvex::ClipMuscleConstant* constant = kolvex::CreateClipMuscleConstant(allocator);
        constant->m_StopTime = length;
        constant->m_LoopTime = loop;
        kolvex::Clip* curves = kolvex::CreateClip(allocator);
        kolvex::DenseClip& dense = curves->m_DenseClip;
        dense.m_FrameCount = int32_t(frames.size());
        // The first frame decides the curve count, so there must be at least one frame and no
        // later frame may be longer: the array has room for frames times curves only.
        dense.m_CurveCount = uint32_t(frames.begin()->size());
        dense.m_SampleRate = sampleRate;
        kolvex::AllocateCountedArray(dense.m_SampleArray, uint32_t(frames.size()) * dense.m_CurveCount, allocator);
        uint32_t i = 0;
        for (const auto& frame : frames)
        {
            // Samples lie frame after frame. With 2 curves per frame, curve 1 of frame 1 is sample
            // 1 * 2 + 1 = 3.
            for (float value : frame)
                dense.m_SampleArray[i++] = value;
        }
        constant->m_Clip.Set(curves);
        clip->SetMuscleClip(constant, kolvex::GetClipMuscleConstantBlockSize(*constant));
        return *clip;
    }

    // The value layout: positions, rotations, scales, floats, integers; defaults are
    // positions (1, 2, 3), identity rotations, unit scales, floats 10 + i, integers 100 + i.
    void SetLayout(uint32_t positions, uint32_t rotations, uint32_t scales, uint32_t floats, uint32_t integers)
    {
        // Frees everything made for the previous layout, so outputs and value arrays obtained
        // earlier must not be used after this call.
        DestroyLayout();
        m_Constant.counts = kolvex::ValueArrayCounts{{positions, rotations, scales, floats, integers}};
        // Rotations and scales get no loop below; they keep what CreateValueArray gives them.
        m_Defaults = kolvex::CreateValueArray(m_Constant.counts, m_Allocator);
        for (uint32_t p = 0; p < positions; ++p)
            m_Defaults->positions[p] = kolvex::float4{1, 2, 3, 0};
        for (uint32_t f = 0; f < floats; ++f)
            m_Defaults->floats[f] = 10.0f + float(f);
        for (uint32_t n = 0; n < integers; ++n)
            m_Defaults->integers[n] = 100 + int32_t(n);
        // The defaults are in the constant before the output is created from it.
        m_Constant.defaultValues = m_Defaults;
        m_Output = NewOutput();
    }
    // Binds the clip: maps[kind][value] is the clip curve of that value (-1 none).
    void BindClip(AnimationClip& clip, std::vector<std::vector<int32_t>> maps)
    {
        // Kinds the caller left out become empty maps and end up as null curve indices. The maps
        // {{0}} bind the first position to curve 0 and nothing else.
        maps.resize(kolvex::kValueKindCount);
        // Staying within the reserved capacity is what keeps the records in place. Past it, the
        // assign below would reallocate and leave earlier clip playables with dangling pointers.
        ASSERT_LT(m_Maps.size(), m_Bindings.capacity());
        m_BoundClips.push_back(&clip);
        m_Maps.push_back(std::move(maps));
        // All records are written anew at the same addresses, and record b again gets clip b, so
        // playables made after an earlier BindClip still find their own binding.
        m_Bindings.assign(m_Maps.size(), kolvex::ClipBindingRecord());
        for (size_t b = 0; b < m_Maps.size(); ++b)
        {
            m_Bindings[b].clip = m_BoundClips[b];
            for (int kind = 0; kind < kolvex::kValueKindCount; ++kind)
                m_Bindings[b].curveIndices[kind] = m_Maps[b][kind].empty() ? nullptr : m_Maps[b][kind].data();
        }
        m_Constant.clipBindings = m_Bindings.data();
        m_Constant.clipBindingCount = uint32_t(m_Bindings.size());
    }
    kolvex::PlayableEvalOutput NewOutput()
    {
        kolvex::PlayableEvalOutput output;
        kolvex::CreateEvalOutput(m_Constant, output, m_Allocator);
        // The copy in the list is the one DestroyLayout frees. Callers must not destroy the output
        // they get.
        m_Outputs.push_back(output);
        return output;
    }
    kolvex::ValueArray* NewValues()
    {
        // Sized by the counts of the layout in force, and owned by the fixture like the outputs.
        m_ExtraValues.push_back(kolvex::CreateValueArray(m_Constant.counts, m_Allocator));
        return m_ExtraValues.back();
    }
    // Both passes over a tree, after the reallocation walk.
    void Evaluate(AnimationPlayable& root, const kolvex::PlayableEvalInput& input = {})
    {
        // The tree is prepared for the current constant on each call, so a test may change
        // bindings or settings between two evaluations.
        ReallocateAnimationTree(root, m_Constant);
        root.EvaluateRootMotion(m_Constant, input, m_Output);
        // Both passes write to the same m_Output, as does the next call, so results have to be
        // checked before evaluating again.
        root.EvaluateAnimation(m_Constant, input, m_Output);
    }
    template<typename T, typename... Args>
    T* New(Args&&... args)
    {
        return CreateAnimationPlayable<T>(*m_Graph, std::forward<Args>(args)...);
    }
    // A mixer with the inputs connected in order, each at its weight.
    template<typename Mixer>
    Mixer* Mix(std::initializer_list<std::pair<AnimationPlayable*, float>> inputs)
    {
        Mixer* mixer = New<Mixer>();
        int port = 0;
        for (const auto& [input, weight] : inputs)
        {
            // Port -1 names no particular input, while the weights are set by counting from 0. For
            // {{a, 1.0f}, {b, 0.25f}}, a is input 0 with weight 1 and b is input 1 with weight
            // 0.25. A failed connection is reported but does not stop the loop.
            EXPECT_TRUE(ConnectPlayables(input, mixer, 0, -1));
            mixer->SetInputWeight(port++, weight);
        }
        return mixer;
    }

    // Set in SetUp and valid until TearDown destroys the graph manager.
    PlayableGraph* m_Graph = nullptr;
    kolvex::memory::HeapAllocator m_Allocator{kMemAnimation};
    // Points into m_Bindings and at m_Defaults without owning either.
    kolvex::PlayableEvalConstant m_Constant;
    // Null until the first SetLayout.
    kolvex::ValueArray* m_Defaults = nullptr;
    // The output that Evaluate fills; its memory is freed through the copy in m_Outputs.
    kolvex::PlayableEvalOutput m_Output;

private:
    void DestroyLayout()
    {
        for (kolvex::PlayableEvalOutput& output : m_Outputs)
            kolvex::DestroyEvalOutput(output, m_Allocator);
        m_Outputs.clear();
        for (kolvex::ValueArray* values : m_ExtraValues)
            kolvex::DestroyValueArray(values, m_Allocator);
        m_ExtraValues.clear();
        kolvex::DestroyValueArray(m_Defaults, m_Allocator);
        // TearDown calls this again after the last SetLayout, so the pointer and the lists are
        // reset to keep anything from being freed twice.
        m_Defaults = nullptr;
    }

    // Indexed by binding, kind and value. m_Bindings and m_BoundClips share the binding index, and
    // the records point into these innermost vectors, so a map must not change after it is bound.
    std::vector<std::vector<std::vector<int32_t>>> m_Maps;
    std::vector<kolvex::ClipBindingRecord> m_Bindings;
    std::vector<AnimationClip*> m_BoundClips;
    std::vector<kolvex::PlayableEvalOutput> m_Outputs;
    std::vector<kolvex::ValueArray*> m_ExtraValues;
};
