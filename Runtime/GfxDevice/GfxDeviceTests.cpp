/*
 * Checks the behaviour shared by graphics devices, using recording devices that log the name of
 * each call and keep buffer contents in memory. Tests drive a device, then compare its call log,
 * its readable state, the captured log messages or the values that callbacks left in file-level
 * globals. Most rely on the fixture to put process-wide services, capabilities and counters back
 * to defaults, so a service is absent until the test installs it. The globals are outside that
 * reset and are cleared or overwritten by the tests that use them.
 */
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/RecordingGfxThreadableDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Color.h"

namespace
{
// One entry per call, the callback's letter and the phase it was given, so a single list shows
// both order and phases.
std::vector<std::pair<char, int>> s_CallbackCalls;
void CallbackA(GfxDevice&, int phase) { s_CallbackCalls.push_back({'A', phase}); }
void CallbackB(GfxDevice&, int phase) { s_CallbackCalls.push_back({'B', phase}); }

int s_EventId = -1;
void* s_EventData = nullptr;
// Keeps the id and pointer exactly as received, so the test can compare the pointer by identity.
void EventWithData(int eventId, void* data)
{
    s_EventId = eventId;
    s_EventData = data;
}
}

// Pins the answers of a device on which nothing has been set up, since callers may depend on them.
TEST_F(GfxDeviceTest, FreshDeviceAnswersItsDefaults)
{
    RecordingGfxDevice device;
    EXPECT_EQ(device.GetParallelRenderJobCount(), 1);
    EXPECT_EQ(device.GetMinRenderNodesPerJob(), 128);
    EXPECT_EQ(device.GetGLESLevel(), 0);
    EXPECT_TRUE(device.IsValidState());
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_EQ(device.InsertCPUFence(), 0u);
    // 123 was not handed out by this device: InsertCPUFence returned 0. The fence still counts as
    // passed, so code waiting on it goes on.
    EXPECT_TRUE(device.HasCPUFencePassed(123));
    EXPECT_TRUE(device.IsDeviceFeatureEnabled(5));
    EXPECT_EQ(device.CreateSparseTexture(TextureID(20), 64, 64, 4, 1).tileWidth, 1);
    RenderSurfaceBase surface;
    // Wrapping hands back the same surface, so no second object exists to free; asking for a
    // separate wrapper gives null.
    EXPECT_EQ(device.WrapRealSurface(&surface), &surface);
    EXPECT_EQ(device.AllocSurfaceWrapper(), nullptr);
}

TEST_F(GfxDeviceTest, RecordingDeviceLogsEveryCallInOrder)
{
    RecordingGfxDevice device;
    // Empties the log so that the expected list starts with the calls below.
    device.ClearCalls();
    device.SetViewport(RectInt{0, 0, 64, 32});
    device.BeforePluginRendering();  // calls InvalidateState through the device
    device.Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    const std::vector<const char*> expected = {"SetViewport", "BeforePluginRendering", "InvalidateState", "Clear"};
    ASSERT_EQ(device.Calls().size(), expected.size());
    // Entries are C string pointers, so they are compared by text; comparing the vectors directly
    // would compare addresses.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_STREQ(device.Calls()[i], expected[i]) << i;
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 64, 32}));
    EXPECT_EQ(device.GetLastClearFlags(), uint32_t(kGfxClearColor));
}

// An unsupported operation logs its message once and leaves its target as it was.
TEST_F(GfxDeviceTest, UnsupportedOperationsReportTheirErrors)
{
    RecordingGfxDevice device;
    GfxBufferDesc desc;
    desc.size = 4;
    GfxBuffer* source = device.CreateBuffer(desc);
    GfxBuffer* destination = device.CreateBuffer(desc);
    const uint8_t sourceBytes[4] = {1, 2, 3, 4};
    // The source gets non-zero bytes so that a copy, had it happened, would show in the
    // destination.
    device.InitializeBuffer(source, sourceBytes, 0);
    // Null initial data leaves the four bytes at zero, the state compared at the end.
    device.InitializeBuffer(destination, nullptr, 0);
    LogCapture capture;
    device.CopyBuffer(source, destination);
    device.IssuePluginCustomTextureUpdate(GfxPluginCustomTextureUpdateParams());
    EXPECT_EQ(capture.Count("CopyBuffer is not supported by this GfxDevice"), 1);
    EXPECT_EQ(capture.Count("IssuePluginCustomTextureUpdate is not supported by this GfxDevice"), 1);
    EXPECT_EQ(static_cast<NullGfxBuffer*>(destination)->Contents(), std::vector<uint8_t>(4, 0));
    device.DeleteBuffer(source);
    device.DeleteBuffer(destination);
}

// Each registration is called with phase 0 and then phase 1 before the next one runs. Five
// registrations therefore make ten calls, and registering the same function again adds further
// calls.
TEST_F(GfxDeviceTest, RegisteredCallbacksAreCalledTwiceEachInOrder)
{
    RecordingGfxDevice device;
    s_CallbackCalls.clear();
    for (int i = 0; i < 5; ++i)  // grows past the first capacity
        device.RegisterDeviceCallback(i % 2 == 0 ? &CallbackA : &CallbackB);
    device.InvokeRegisteredCallbacks();
    ASSERT_EQ(s_CallbackCalls.size(), 10u);
    const std::vector<std::pair<char, int>> firstFour = {{'A', 0}, {'A', 1}, {'B', 0}, {'B', 1}};
    const std::vector<std::pair<char, int>> firstCalls(s_CallbackCalls.begin(), s_CallbackCalls.begin() + 4);
    EXPECT_EQ(firstCalls, firstFour);
    s_CallbackCalls.clear();
    // Invoking one callback directly makes a single call with phase 1, and the registered list is
    // not run.
    device.InvokeDeviceCallback(&CallbackB);
    const std::vector<std::pair<char, int>> single = {{'B', 1}};
    EXPECT_EQ(s_CallbackCalls, single);
}

// Covers both index widths. The largest quad count that 16-bit indices can address is 16384, since
// 16384 quads of four vertices end at vertex 65535.
TEST_F(GfxDeviceTest, QuadIndexBufferFollowsTheQuadPattern)
{
    RecordingGfxDevice device;
    GfxBuffer* buffer = device.GetQuadIndexBuffer(16384);
    ASSERT_NE(buffer, nullptr);
    // Six indices per quad make 98304 indices of two bytes each.
    EXPECT_EQ(buffer->GetBufferSize(), 98304u * 2);
    EXPECT_EQ(buffer->GetStride(), 2u);
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(static_cast<NullGfxBuffer*>(buffer)->Contents().data());
    // Each quad is two triangles sharing the diagonal from its first to its third vertex: 0, 1, 2
    // and 0, 2, 3. The next quad repeats the pattern with 4 added.
    const uint16_t firstTwelve[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(std::memcmp(indices, firstTwelve, sizeof(firstTwelve)), 0);
    // The last index is 4 * 16383 + 3 = 65535, the highest value a uint16_t holds.
    EXPECT_EQ(indices[98303], 4 * 16383 + 3);
    // A smaller request gets the existing larger buffer, so callers must not take the buffer's
    // size as the count they asked for.
    EXPECT_EQ(device.GetQuadIndexBuffer(10), buffer) << "the 16-bit buffer is kept";

    // 16385 quads reach vertex 65539, which needs 32-bit indices. Without that capability the
    // answer is null, which callers have to handle.
    GetGraphicsCaps().has32BitIndexBuffer = false;
    EXPECT_EQ(device.GetQuadIndexBuffer(16385), nullptr);
    GetGraphicsCaps().has32BitIndexBuffer = true;
    GfxBuffer* wide = device.GetQuadIndexBuffer(16385);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetStride(), 4u);
    // Element 16384 * 6 + 5 is the last index of the last quad, with the value 65539. Truncated to
    // 16 bits it would read 3.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(static_cast<NullGfxBuffer*>(wide)->Contents().data())[16384 * 6 + 5], 16384u * 4 + 3);
    EXPECT_EQ(device.GetQuadIndexBuffer(16385), wide);
    const int liveBefore = device.GetLiveBufferCount();
    // Growing creates one buffer and deletes the old one, so the live count stays equal and the
    // pointer in wide must not be used from here on.
    GfxBuffer* wider = device.GetQuadIndexBuffer(20000);
    EXPECT_EQ(wider->GetBufferSize(), 20000u * 6 * 4);
    EXPECT_EQ(device.GetLiveBufferCount(), liveBefore) << "the smaller 32-bit buffer is deleted";
}

// Ranges are applied one by one: a refused range logs an error and does not undo or block the
// valid ones.
TEST_F(GfxDeviceTest, UpdateBufferRangesWritesEachRangeIntoTheSpan)
{
    RecordingGfxDevice device;
    GfxBufferDesc desc;
    desc.size = 16;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    device.InitializeBuffer(buffer, nullptr, 0);
    const uint8_t a[2] = {0xA1, 0xA2};
    const uint8_t b[1] = {0xB1};
    const uint8_t tooLong[8] = {};
    // Each entry is an offset in the buffer, a byte count and the source bytes. The third would
    // cover bytes 10 to 17 of a 16-byte buffer.
    const GfxBufferRange ranges[3] = {{4, 2, a}, {9, 1, b}, {10, 8, tooLong}};
    LogCapture capture;
    device.UpdateBufferRanges(buffer, ranges, 3, 4, 12);
    const std::vector<uint8_t>& bytes = static_cast<NullGfxBuffer*>(buffer)->Contents();
    EXPECT_EQ(bytes[4], 0xA1);
    EXPECT_EQ(bytes[5], 0xA2);
    EXPECT_EQ(bytes[9], 0xB1);
    EXPECT_EQ(bytes[10], 0) << "a range past the span is refused";
    // One error for three ranges shows that the first two were accepted without complaint.
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 1);
    device.DeleteBuffer(buffer);
}

TEST_F(GfxDeviceTest, PluginEventsAndReadbackDefaults)
{
    RecordingGfxDevice device;
    int data = 7;
    device.IssuePluginEventAndData(&EventWithData, &data);
    EXPECT_EQ(s_EventId, 6);
    EXPECT_EQ(s_EventData, &data);

    GfxAsyncReadbackData* readback = device.CreateAsyncReadbackData();
    // Set to zero first, so the unsupported status seen below must come from the request.
    readback->status = 0;
    LogCapture capture;
    device.RequestAsyncReadback(readback, AsyncReadbackRequest());
    // A null readback is tolerated and adds no message, which is why the count below is 1 after
    // two requests.
    device.RequestAsyncReadback(nullptr, AsyncReadbackRequest());
    EXPECT_EQ(capture.Count("This GfxDevice does not support asynchronous readback"), 1);
    EXPECT_EQ(readback->status, GfxAsyncReadbackData::kUnsupported);
    device.DeleteAsyncReadbackData(readback);
    device.DeleteAsyncReadbackData(nullptr);

    // The ids start at 1 because the fixture resets the process-wide counter before the test;
    // without that reset, the values would depend on earlier tests.
    EXPECT_EQ(device.CreateBufferID(), 1u);
    EXPECT_EQ(device.CreateBufferID(), 2u);
}

TEST_F(GfxDeviceTest, InvalidateStateResetsTheSharedCache)
{
    RecordingGfxDevice device;
    // Each value is moved away from its default first, since a reset of untouched state would
    // prove nothing.
    device.SetUserFlipWinding(true);
    device.SetForceCullMode(2);
    // The setters above may have raised the flag; clearing it ties the later check to
    // InvalidateState.
    device.ClearStateChanged();
    device.ImmediateColor(0.5f, 0.5f, 0.5f, 0.5f);
    device.InvalidateState();
    EXPECT_FALSE(device.GetUserFlipWinding());
    EXPECT_EQ(device.GetForceCullMode(), -1);
    EXPECT_TRUE(device.IsStateChanged());
    // The immediate mode colour goes from 0.5 back to 1, so the reset also covers the current
    // vertex.
    EXPECT_EQ(device.GetImmediateMode().GetCurrentVertex().color[0], 1.0f);
}

TEST_F(GfxDeviceTest, DepthBiasIsStoredAndMarksStateChanged)
{
    RecordingGfxDevice device;
    // Clears the flag so that the final check sees only the effect of setting the bias.
    device.ClearStateChanged();
    device.SetGlobalDepthBias(1.5f, 2.5f);
    float bias = 0, slope = 0;
    device.GetGlobalDepthBias(bias, slope);
    EXPECT_EQ(bias, 1.5f);
    EXPECT_EQ(slope, 2.5f);
    EXPECT_TRUE(device.IsStateChanged());
}

// A name counts as an array if it ends in an index or its size is above one. "_Colors[0]" passes
// by its suffix with size 1, "_Colors" by its size of 4, and "[0" fails because the bracket is not
// closed.
TEST(IsArrayUniformName, RecognisesArrays)
{
    struct Case
    {
        const char* name;
        int arraySize;
        bool expected;
        bool zeroIndex;
    };
    const Case cases[] = {
        {"_Colors[0]", 1, true, true},
        {"_Colors", 4, true, false},
        {"_Color", 1, false, false},
        {"[0", 1, false, false},
    };
    for (const Case& c : cases)
    {
        // Starts as true, so the three cases expecting false also prove that the function writes
        // its output, even when the answer is no.
        bool zero = true;
        EXPECT_EQ(IsArrayUniformName(c.name, std::strlen(c.name), c.arraySize, &zero), c.expected) << c.name;
        EXPECT_EQ(zero, c.zeroIndex) << c.name;
    }
    EXPECT_EQ(GetStaticBatchIndexLimit(), 393216u);
}

namespace
{
GfxDevice* s_UploadDevice = nullptr;
void* s_UploadRequest = nullptr;
// Stores the device and request by address, which lets the test check that both arrive unchanged.
void RecordUpload(GfxDevice& device, void* request, bool)
{
    s_UploadDevice = &device;
    s_UploadRequest = request;
}
const AsyncUploadTicket* s_FinishedTicket = nullptr;
int s_FinishBufferSize = 0;
// Keeps the ticket's address without reading the ticket, so the test may pass memory that is not a
// real ticket.
void RecordFinish(GfxDevice& device, const AsyncUploadTicket& ticket, const AsyncUploadBufferSettings& settings)
{
    s_UploadDevice = &device;
    s_FinishedTicket = &ticket;
    s_FinishBufferSize = settings.bufferSizeMB;
}
int s_VRRequest = 0;
bool RecordVRRequest(int request, intptr_t)
{
    s_VRRequest = request;
    return true;
}
}

TEST_F(GfxDeviceTest, UploadsAndVRRequestsGoToTheirServices)
{
    // The recorders outlive the test: clear them, so that a repeated run sees only its own calls.
    s_UploadDevice = nullptr;
    s_UploadRequest = nullptr;
    s_FinishedTicket = nullptr;
    s_FinishBufferSize = 0;
    s_VRRequest = 0;
    RecordingGfxDevice device;
    // The fixture has reset the services, so this call has to get through with no handler
    // installed.
    device.NotifyVRDevice(3, 0);  // no VR device: nothing happens
    GetGfxDeviceServices().notifyVRDevice = &RecordVRRequest;
    device.NotifyVRDevice(3, 0);
    EXPECT_EQ(s_VRRequest, 3);
    // Only the address of this int travels through the device, first as an upload request and
    // later as a ticket. The recorders compare or store it and do not read through it.
    int request = 0;
    device.ScheduleAsyncUpload(reinterpret_cast<AsyncUploadRequest*>(&request), true);  // no manager: nothing
    GetGfxDeviceServices().queueAsyncUpload = &RecordUpload;
    device.ScheduleAsyncUpload(reinterpret_cast<AsyncUploadRequest*>(&request), true);
    EXPECT_EQ(s_UploadDevice, &device);
    EXPECT_EQ(s_UploadRequest, &request);

    // Finishing a ticket goes to the manager's device side with the buffer settings; the
    // ticket is only passed through.
    s_UploadDevice = nullptr;
    const AsyncUploadTicket* ticket = reinterpret_cast<const AsyncUploadTicket*>(&request);
    AsyncUploadBufferSettings settings;
    settings.bufferSizeMB = 4;
    // No finish service is installed yet, so the call reaches no recorder and s_UploadDevice stays
    // null.
    device.UploadTextureDataAsync(nullptr, ticket, settings);
    EXPECT_EQ(s_UploadDevice, nullptr);
    GetGfxDeviceServices().finishAsyncUpload = &RecordFinish;
    // With the service present, a null ticket still leaves no ticket recorded.
    device.UploadTextureDataAsync(nullptr, nullptr, settings);
    EXPECT_EQ(s_FinishedTicket, nullptr);
    device.UploadTextureDataAsync(nullptr, ticket, settings);
    EXPECT_EQ(s_UploadDevice, &device);
    EXPECT_EQ(s_FinishedTicket, ticket);
    // The size set in the settings arrives with the ticket, showing that the device forwards the
    // caller's settings.
    EXPECT_EQ(s_FinishBufferSize, 4);
}

TEST_F(GfxDeviceTest, ThreadableDeviceRefusesMainThreadShaderSetup)
{
    RecordingGfxThreadableDevice device;
    // The refused call goes through the base interface, as it would from code that holds a plain
    // GfxDevice.
    GfxDevice& base = device;
    // The program set is only passed through; its layout belongs to the shader module.
    alignas(16) unsigned char programStorage[64] = {};
    const GfxShaderProgramSet& programs = *reinterpret_cast<const GfxShaderProgramSet*>(programStorage);

    LogCapture capture;
    base.SetShadersMainThread(programs, nullptr, nullptr);
    // One record in total and one error together show that the refusal logs nothing else.
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 1);
    EXPECT_TRUE(capture.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    EXPECT_EQ(device.CountCalls("SetShadersThreadable"), 0) << "the refused call sets no shaders";

    // The threadable entry is the working path, and raises nothing.
    capture.Clear();
    device.SetShadersThreadable(programs, nullptr, nullptr);
    EXPECT_EQ(device.CountCalls("SetShadersThreadable"), 1);
    EXPECT_TRUE(capture.Records().empty());

    // The two flag values are counted separately, so each count is 1 after two calls.
    device.OnDeviceCreated(false);
    device.OnDeviceCreated(true);
    EXPECT_EQ(device.GetOnDeviceCreatedCount(false), 1);
    EXPECT_EQ(device.GetOnDeviceCreatedCount(true), 1);
}

// The threadable recording device must remember viewport, scissor and buffer contents, because
// callers read them back through the base interface.
TEST_F(GfxDeviceTest, ThreadableRecordingDeviceKeepsWhatCallersReadBack)
{
    RecordingGfxThreadableDevice device;
    GfxDevice& base = device;
    base.SetViewport(RectInt{1, 2, 30, 40});
    base.SetScissorRect(RectInt{5, 6, 7, 8});
    EXPECT_EQ(base.GetViewport().width, 30);
    // Setting a scissor rectangle also enables scissoring; no separate enable call is made.
    EXPECT_TRUE(base.IsScissorEnabled());
    base.DisableScissor();
    EXPECT_FALSE(base.IsScissorEnabled());

    GfxBufferDesc desc;
    desc.size = 4;
    GfxBuffer* buffer = base.CreateBuffer(desc);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    base.InitializeBuffer(buffer, bytes, 0);
    // Reads the buffer object directly, so this check adds no entry to the device's call log.
    EXPECT_EQ(static_cast<NullGfxBuffer*>(buffer)->Contents()[3], 4);
    base.DeleteBuffer(buffer);
    base.CreateBuffer(desc);  // left for the destructor to free

    // Getters are logged as well: IsScissorEnabled appears twice, once for each check above. The
    // log is not cleared first, so any call logged during construction would also break the size
    // check.
    const std::vector<const char*> expected = {"SetViewport", "SetScissorRect", "GetViewport", "IsScissorEnabled", "DisableScissor", "IsScissorEnabled",
                                               "CreateBuffer", "InitializeBuffer", "DeleteBuffer", "CreateBuffer"};
    ASSERT_EQ(device.Calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_STREQ(device.Calls()[i], expected[i]) << i;
}
