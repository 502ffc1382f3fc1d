/*
 * Gives each allocation an owner by number: MemoryManager uses a built-in label's identifier as
 * the index into its table of allocators and into the per-label counters. The enum fixes the
 * numbers, MemLabelId wraps one of them as a type of its own, and the constants are what callers
 * pass to allocate and free. A block should be freed under the label it was allocated with,
 * because Deallocate asks that label's allocator first. The order of the numbers matters, since
 * temporary, built-in and custom labels are told apart by range comparisons.
 */
#pragma once
// Memory labels: every allocation names the subsystem that owns it.
// 0..149 are the built-in labels; 150 and above name custom allocators.

#include <cstdint>

// The values are written out because they serve as array indices: inserting or renumbering one
// shifts table entries and can move a label across a range boundary. The fixed underlying type
// lets an enumerator initialise the int32_t in MemLabelId with braces without a narrowing error.
enum MemLabelIdentifier : int32_t
{
    // Zero doubles as "no remap" in the manager's label table, so RemapLabel can never send a
    // label to this one. It also opens the temporary range 0..4, which Deallocate and Reallocate
    // treat separately.
    kMemTempLabelsId = 0,
    // Served from a stack that belongs to the calling thread, so a block should be freed on the
    // thread that allocated it. When the stack cannot serve a request, the manager retries it
    // under kMemTempOverflowId.
    kMemTempAllocId = 1,
    // Has a linear allocator of its own in the regular configuration. RemapLabel also returns this
    // label for kMemTempAllocId.
    kMemTempJobAllocId = 2,
    // The fallback for temporary requests that their first allocator could not serve. In the
    // regular configuration it keeps the default allocator, and a free under kMemTempAllocId that
    // the thread's stack does not recognise is passed on to it.
    kMemTempOverflowId = 3,
    // Last of the temporary labels: the manager compares against this value to separate 0..4 from
    // the rest. A new temporary label placed after it would be freed and reallocated by the rules
    // for regular labels.
    kMemTempBackgroundJobAllocId = 4,
    // First number past the temporary range. From here to 149, a free that the label's own
    // allocator refuses is retried by searching for the owner of the address.
    kMemRegularLabelsId = 5,
    kMemDefaultId = 6,
    kMemPermanentId = 7,
    kMemLogId = 8,
    // Gets a separate IphoneNewLabelAllocator in the regular configuration, not the default
    // allocator.
    kMemNewDeleteId = 9,
    kMemMallocFreeId = 10,
    kMemThreadId = 11,
    kMemPVSId = 12,
    // The manager's own bookkeeping uses this label: the StackAllocator object made for each
    // thread in ThreadInitialize is allocated under it.
    kMemManagerId = 13,
    // This label and the next four, up to kMemBatchedGeometryId, share the graphics allocator with
    // kMemTextureId in the regular configuration. The manager lists them one by one, so a new
    // geometry label does not join them by its position.
    kMemDynamicGeometryId = 14,
    kMemVertexDataId = 15,
    kMemImmediateGeometryId = 16,
    kMemGeometryId = 17,
    kMemBatchedGeometryId = 18,
    kMemParticlesId = 19,
    kMemVFXId = 20,
    // Routed to the same allocator as the geometry labels, although its number lies apart from
    // theirs.
    kMemTextureId = 21,
    kMemShaderId = 22,
    kMemMaterialId = 23,
    kMemTextureCacheId = 24,
    kMemGfxDeviceId = 25,
    kMemGfxThreadId = 26,
    kMemAnimationId = 27,
    kMemAudioId = 28,
    kMemAudioDataId = 29,
    kMemAudioProcessingId = 30,
    kMemAudioTempId = 31,
    kMemFMODId = 32,
    kMemFMODStreamId = 33,
    kMemFMODSampleId = 34,
    kMemFMODExtraDSPId = 35,
    kMemFontId = 36,
    kMemPhysicsId = 37,
    kMemPhysics2DId = 38,
    kMemSerializationId = 39,
    kMemInputId = 40,
    kMemIOId = 41,
    kMemIO2Id = 42,
    kMemThreadStackId = 43,
    kMemJobSchedulerId = 44,
    kMemTextAssetId = 45,
    kMemGarbageCollectorId = 46,
    kMemGLibId = 47,
    kMemGLibImageId = 48,
    kMemNovaId = 49,
    kMemNovaCodeId = 50,
    kMemScriptingNativeRuntimeId = 51,
    // Has a default-type allocator instance to itself in the regular configuration, which keeps
    // these blocks apart from those of other labels.
    kMemBaseObjectId = 52,
    kMemResourceId = 53,
    kMemRendererId = 54,
    kMemTransformId = 55,
    kMemFileId = 56,
    kMemNetworkId = 57,
    kMemWebCamId = 58,
    kMemProfilerId = 59,
    kMemMemoryProfilerId = 60,
    kMemMemoryProfilerStringId = 61,
    kMemCullingId = 62,
    kMemSkinningId = 63,
    kMemTerrainId = 64,
    kMemTerrainPhysicsId = 65,
    kMemWindId = 66,
    kMemShadowId = 67,
    kMemSTLId = 68,
    kMemStringId = 69,
    kMemStaticStringId = 70,
    kMemDynamicArrayId = 71,
    kMemHashMapId = 72,
    kMemPairId = 73,
    kMemUTF16StringId = 74,
    kMemUtilityId = 75,
    kMemCurlId = 76,
    kMemPoolAllocId = 77,
    kMemAIId = 78,
    kMemTypeTreeId = 79,
    kMemScriptManagerId = 80,
    kMemSpritesId = 81,
    kMemSpriteAtlasId = 82,
    kMemGIId = 83,
    kMemNnetId = 84,
    kMemClusterRendererId = 85,
    kMemClusterInputId = 86,
    kMemDirectorId = 87,
    kMemGPUMemoryId = 88,
    kMemCloudServiceId = 89,
    kMemWebRequestId = 90,
    kMemVRId = 91,
    kMemARId = 92,
    kMemSceneManagerId = 93,
    kMemVideoId = 94,
    kMemLazyScriptCacheId = 95,
    kMemTilemapId = 96,
    kMemSpeechId = 97,
    kMemSceneLoadId = 98,
    kMemManagedAttributeManagerId = 99,
    kMemTextureStreamingId = 100,
    kMemiOSReplayKitId = 101,
    kMemNativeArrayId = 102,
    kMemScreenCaptureId = 103,
    kMemCameraId = 104,
    kMemSecureId = 105,
    kMemYogaId = 106,
    kMemImageId = 107,
    kMemCrashReporterId = 108,
    kMemTestId = 109,
    kMemEditorGuiId = 110,
    kMemEditorUtilityId = 111,
    kMemVersionControlId = 112,
    kMemUndoBufferId = 113,
    kMemUndoId = 114,
    kMemAssetDatabaseId = 115,
    kMemAssetUsageId = 116,
    kMemStreamingManagerId = 117,
    kMemPreviewImageId = 118,
    kMemAssetImporterId = 119,
    kMemRestServiceId = 120,
    kMemFBXImporterId = 121,
    kMemEditorGiId = 122,
    kMemProgressiveLightmapperId = 123,
    kMemYamlId = 124,
    // Reserved numbers hold their place so that later labels keep their values. The four of them,
    // 125, 128, 131 and 147, have no MemLabelId constant below, yet they still occupy entries in
    // the label table.
    kMemReserved125Id = 125,
    kMemNuvroConnectId = 126,
    kMemWebViewCallbackId = 127,
    kMemReserved128Id = 128,
    kMemNpmId = 129,
    kMemDrivenPropertiesId = 130,
    kMemReserved131Id = 131,
    kMemWebSocketClientId = 132,
    kMemLocalIPCId = 133,
    kMemProfilerEditorId = 134,
    // Stays on the bootstrap allocator in the regular configuration. That allocator is not among
    // those destroyed at shutdown, so its blocks can still be freed afterwards.
    kMemBootstrapId = 135,
    kMemPS4ShaderUcodeId = 136,
    kMemTLSId = 137,
    kMemXboxOneGpuOnionMemoryId = 138,
    kMemXboxOneGpuGarlicMemoryId = 139,
    // An ordinary index as far as the manager's table goes: the entry is filled like its
    // neighbours', and allocating under this label is not refused.
    kMemInvalidAllocId = 140,
    kMemSketchUpId = 141,
    kMemSpatialMappingId = 142,
    kMemGestureRecognitionId = 143,
    kMemHolographicPersistenceId = 144,
    kMemHolographicSharingId = 145,
    kMemHolographicAnchorsId = 146,
    kMemReserved147Id = 147,
    kMemAssetReferenceId = 148,
    // kMemLabelCount is one past the last built-in number and sizes the loops over the label
    // table, so valid indices are 0..149. It must grow with the list, and kMemFirstCustomLabelId
    // with it.
    kMemCachingManagerId = 149,    kMemLabelCount = 150,
    // Subtracting this from a custom identifier gives its slot in the manager's custom table: 150
    // is slot 0 and 153 is slot 3. It equals kMemLabelCount, so no number lies between the two
    // ranges.
    kMemFirstCustomLabelId = 150,
};

// A plain aggregate around the number. Being a distinct type, it keeps a label from being swapped
// unnoticed with the size, alignment or option arguments beside it, since a bare integer does not
// convert to it.
struct MemLabelId
{
    // Not limited to the enumerators: custom labels hold 150 or more. Code that indexes a table
    // with it must check the range first, negative values included.
    int32_t identifier;

    // Two labels are equal when their numbers are, even if both lead to the same allocator under
    // different numbers they compare unequal.
    constexpr bool operator==(const MemLabelId& other) const { return identifier == other.identifier; }
    constexpr bool operator!=(const MemLabelId& other) const { return identifier != other.identifier; }
};

// Inline constexpr variables have one definition across all translation units that include the
// header and need no start-up code, so static constructors may allocate with them in any order. A
// label added to the enum needs its constant added here too.
inline constexpr MemLabelId kMemTempLabels{kMemTempLabelsId};
// Passing this constant to Allocate takes the shortest route, a bump of the calling thread's
// stack, provided that the alignment is no larger than the default.
inline constexpr MemLabelId kMemTempAlloc{kMemTempAllocId};
inline constexpr MemLabelId kMemTempJobAlloc{kMemTempJobAllocId};
inline constexpr MemLabelId kMemTempOverflow{kMemTempOverflowId};
inline constexpr MemLabelId kMemTempBackgroundJobAlloc{kMemTempBackgroundJobAllocId};
inline constexpr MemLabelId kMemRegularLabels{kMemRegularLabelsId};
inline constexpr MemLabelId kMemDefault{kMemDefaultId};
inline constexpr MemLabelId kMemPermanent{kMemPermanentId};
inline constexpr MemLabelId kMemLog{kMemLogId};
inline constexpr MemLabelId kMemNewDelete{kMemNewDeleteId};
inline constexpr MemLabelId kMemMallocFree{kMemMallocFreeId};
inline constexpr MemLabelId kMemThread{kMemThreadId};
inline constexpr MemLabelId kMemPVS{kMemPVSId};
inline constexpr MemLabelId kMemManager{kMemManagerId};
inline constexpr MemLabelId kMemDynamicGeometry{kMemDynamicGeometryId};
inline constexpr MemLabelId kMemVertexData{kMemVertexDataId};
inline constexpr MemLabelId kMemImmediateGeometry{kMemImmediateGeometryId};
inline constexpr MemLabelId kMemGeometry{kMemGeometryId};
inline constexpr MemLabelId kMemBatchedGeometry{kMemBatchedGeometryId};
inline constexpr MemLabelId kMemParticles{kMemParticlesId};
inline constexpr MemLabelId kMemVFX{kMemVFXId};
inline constexpr MemLabelId kMemTexture{kMemTextureId};
inline constexpr MemLabelId kMemShader{kMemShaderId};
inline constexpr MemLabelId kMemMaterial{kMemMaterialId};
inline constexpr MemLabelId kMemTextureCache{kMemTextureCacheId};
inline constexpr MemLabelId kMemGfxDevice{kMemGfxDeviceId};
inline constexpr MemLabelId kMemGfxThread{kMemGfxThreadId};
inline constexpr MemLabelId kMemAnimation{kMemAnimationId};
inline constexpr MemLabelId kMemAudio{kMemAudioId};
inline constexpr MemLabelId kMemAudioData{kMemAudioDataId};
inline constexpr MemLabelId kMemAudioProcessing{kMemAudioProcessingId};
inline constexpr MemLabelId kMemAudioTemp{kMemAudioTempId};
inline constexpr MemLabelId kMemFMOD{kMemFMODId};
inline constexpr MemLabelId kMemFMODStream{kMemFMODStreamId};
inline constexpr MemLabelId kMemFMODSample{kMemFMODSampleId};
inline constexpr MemLabelId kMemFMODExtraDSP{kMemFMODExtraDSPId};
inline constexpr MemLabelId kMemFont{kMemFontId};
inline constexpr MemLabelId kMemPhysics{kMemPhysicsId};
inline constexpr MemLabelId kMemPhysics2D{kMemPhysics2DId};
inline constexpr MemLabelId kMemSerialization{kMemSerializationId};
inline constexpr MemLabelId kMemInput{kMemInputId};
inline constexpr MemLabelId kMemIO{kMemIOId};
inline constexpr MemLabelId kMemIO2{kMemIO2Id};
inline constexpr MemLabelId kMemThreadStack{kMemThreadStackId};
inline constexpr MemLabelId kMemJobScheduler{kMemJobSchedulerId};
inline constexpr MemLabelId kMemTextAsset{kMemTextAssetId};
inline constexpr MemLabelId kMemGarbageCollector{kMemGarbageCollectorId};
inline constexpr MemLabelId kMemGLib{kMemGLibId};
inline constexpr MemLabelId kMemGLibImage{kMemGLibImageId};
inline constexpr MemLabelId kMemNova{kMemNovaId};
inline constexpr MemLabelId kMemNovaCode{kMemNovaCodeId};
inline constexpr MemLabelId kMemScriptingNativeRuntime{kMemScriptingNativeRuntimeId};
inline constexpr MemLabelId kMemBaseObject{kMemBaseObjectId};
inline constexpr MemLabelId kMemResource{kMemResourceId};
inline constexpr MemLabelId kMemRenderer{kMemRendererId};
inline constexpr MemLabelId kMemTransform{kMemTransformId};
inline constexpr MemLabelId kMemFile{kMemFileId};
inline constexpr MemLabelId kMemNetwork{kMemNetworkId};
inline constexpr MemLabelId kMemWebCam{kMemWebCamId};
inline constexpr MemLabelId kMemProfiler{kMemProfilerId};
inline constexpr MemLabelId kMemMemoryProfiler{kMemMemoryProfilerId};
inline constexpr MemLabelId kMemMemoryProfilerString{kMemMemoryProfilerStringId};
inline constexpr MemLabelId kMemCulling{kMemCullingId};
inline constexpr MemLabelId kMemSkinning{kMemSkinningId};
inline constexpr MemLabelId kMemTerrain{kMemTerrainId};
inline constexpr MemLabelId kMemTerrainPhysics{kMemTerrainPhysicsId};
inline constexpr MemLabelId kMemWind{kMemWindId};
inline constexpr MemLabelId kMemShadow{kMemShadowId};
inline constexpr MemLabelId kMemSTL{kMemSTLId};
inline constexpr MemLabelId kMemString{kMemStringId};
inline constexpr MemLabelId kMemStaticString{kMemStaticStringId};
inline constexpr MemLabelId kMemDynamicArray{kMemDynamicArrayId};
inline constexpr MemLabelId kMemHashMap{kMemHashMapId};
inline constexpr MemLabelId kMemPair{kMemPairId};
inline constexpr MemLabelId kMemUTF16String{kMemUTF16StringId};
inline constexpr MemLabelId kMemUtility{kMemUtilityId};
inline constexpr MemLabelId kMemCurl{kMemCurlId};
inline constexpr MemLabelId kMemPoolAlloc{kMemPoolAllocId};
inline constexpr MemLabelId kMemAI{kMemAIId};
inline constexpr MemLabelId kMemTypeTree{kMemTypeTreeId};
inline constexpr MemLabelId kMemScriptManager{kMemScriptManagerId};
inline constexpr MemLabelId kMemSprites{kMemSpritesId};
inline constexpr MemLabelId kMemSpriteAtlas{kMemSpriteAtlasId};
inline constexpr MemLabelId kMemGI{kMemGIId};
inline constexpr MemLabelId kMemNnet{kMemNnetId};
inline constexpr MemLabelId kMemClusterRenderer{kMemClusterRendererId};
inline constexpr MemLabelId kMemClusterInput{kMemClusterInputId};
inline constexpr MemLabelId kMemDirector{kMemDirectorId};
inline constexpr MemLabelId kMemGPUMemory{kMemGPUMemoryId};
inline constexpr MemLabelId kMemCloudService{kMemCloudServiceId};
inline constexpr MemLabelId kMemWebRequest{kMemWebRequestId};
inline constexpr MemLabelId kMemVR{kMemVRId};
inline constexpr MemLabelId kMemAR{kMemARId};
inline constexpr MemLabelId kMemSceneManager{kMemSceneManagerId};
inline constexpr MemLabelId kMemVideo{kMemVideoId};
inline constexpr MemLabelId kMemLazyScriptCache{kMemLazyScriptCacheId};
inline constexpr MemLabelId kMemTilemap{kMemTilemapId};
inline constexpr MemLabelId kMemSpeech{kMemSpeechId};
inline constexpr MemLabelId kMemSceneLoad{kMemSceneLoadId};
inline constexpr MemLabelId kMemManagedAttributeManager{kMemManagedAttributeManagerId};
inline constexpr MemLabelId kMemTextureStreaming{kMemTextureStreamingId};
inline constexpr MemLabelId kMemiOSReplayKit{kMemiOSReplayKitId};
inline constexpr MemLabelId kMemNativeArray{kMemNativeArrayId};
inline constexpr MemLabelId kMemScreenCapture{kMemScreenCaptureId};
inline constexpr MemLabelId kMemCamera{kMemCameraId};
inline constexpr MemLabelId kMemSecure{kMemSecureId};
inline constexpr MemLabelId kMemYoga{kMemYogaId};
inline constexpr MemLabelId kMemImage{kMemImageId};
inline constexpr MemLabelId kMemCrashReporter{kMemCrashReporterId};
inline constexpr MemLabelId kMemTest{kMemTestId};
inline constexpr MemLabelId kMemEditorGui{kMemEditorGuiId};
inline constexpr MemLabelId kMemEditorUtility{kMemEditorUtilityId};
inline constexpr MemLabelId kMemVersionControl{kMemVersionControlId};
inline constexpr MemLabelId kMemUndoBuffer{kMemUndoBufferId};
inline constexpr MemLabelId kMemUndo{kMemUndoId};
inline constexpr MemLabelId kMemAssetDatabase{kMemAssetDatabaseId};
inline constexpr MemLabelId kMemAssetUsage{kMemAssetUsageId};
inline constexpr MemLabelId kMemStreamingManager{kMemStreamingManagerId};
inline constexpr MemLabelId kMemPreviewImage{kMemPreviewImageId};
inline constexpr MemLabelId kMemAssetImporter{kMemAssetImporterId};
inline constexpr MemLabelId kMemRestService{kMemRestServiceId};
inline constexpr MemLabelId kMemFBXImporter{kMemFBXImporterId};
inline constexpr MemLabelId kMemEditorGi{kMemEditorGiId};
inline constexpr MemLabelId kMemProgressiveLightmapper{kMemProgressiveLightmapperId};
inline constexpr MemLabelId kMemYaml{kMemYamlId};
// The constants follow the enum's order but skip its reserved numbers, so this one, 126, comes
// directly after 124.
inline constexpr MemLabelId kMemNuvroConnect{kMemNuvroConnectId};
inline constexpr MemLabelId kMemWebViewCallback{kMemWebViewCallbackId};
inline constexpr MemLabelId kMemNpm{kMemNpmId};
inline constexpr MemLabelId kMemDrivenProperties{kMemDrivenPropertiesId};
inline constexpr MemLabelId kMemWebSocketClient{kMemWebSocketClientId};
inline constexpr MemLabelId kMemLocalIPC{kMemLocalIPCId};
inline constexpr MemLabelId kMemProfilerEditor{kMemProfilerEditorId};
inline constexpr MemLabelId kMemBootstrap{kMemBootstrapId};
inline constexpr MemLabelId kMemPS4ShaderUcode{kMemPS4ShaderUcodeId};
inline constexpr MemLabelId kMemTLS{kMemTLSId};
inline constexpr MemLabelId kMemXboxOneGpuOnionMemory{kMemXboxOneGpuOnionMemoryId};
inline constexpr MemLabelId kMemXboxOneGpuGarlicMemory{kMemXboxOneGpuGarlicMemoryId};
inline constexpr MemLabelId kMemInvalidAlloc{kMemInvalidAllocId};
inline constexpr MemLabelId kMemSketchUp{kMemSketchUpId};
inline constexpr MemLabelId kMemSpatialMapping{kMemSpatialMappingId};
inline constexpr MemLabelId kMemGestureRecognition{kMemGestureRecognitionId};
inline constexpr MemLabelId kMemHolographicPersistence{kMemHolographicPersistenceId};
inline constexpr MemLabelId kMemHolographicSharing{kMemHolographicSharingId};
inline constexpr MemLabelId kMemHolographicAnchors{kMemHolographicAnchorsId};
inline constexpr MemLabelId kMemAssetReference{kMemAssetReferenceId};
inline constexpr MemLabelId kMemCachingManager{kMemCachingManagerId};
// Name of a built-in label for reports; "Custom" for labels above 149.
const char* GetMemLabelName(MemLabelId label);
