#pragma once
// Stand-in for the asset reader the shell plays a movie into textures with: a reader of an
// asset whose keys loaded, and a track output that hands out the video track's frames one
// by one, in presentation order, as sample buffers holding a 32-bit BGRA pixel buffer and
// their presentation time. Only file movies are read.

#include <memory>
#include <string>

#include "Platform/AVFoundation/AVMedia.h"

namespace AVFoundation
{
struct CMSampleBuffer;
typedef CMSampleBuffer* CMSampleBufferRef;
// The sample's pixel buffer, owned by the sample (retain it to keep it).
CoreVideo::CVPixelBufferRef CMSampleBufferGetImageBuffer(CMSampleBufferRef sample);
CMTime CMSampleBufferGetPresentationTimeStamp(CMSampleBufferRef sample);
void CMSampleBufferRelease(CMSampleBufferRef sample);

enum AVAssetReaderStatus
{
    AVAssetReaderStatusUnknown,
    AVAssetReaderStatusReading,
    AVAssetReaderStatusCompleted,
    AVAssetReaderStatusFailed,
    AVAssetReaderStatusCancelled
};

class AVAssetReader;

class AVAssetReaderTrackOutput
{
public:
    // Frames of the track in the pixel format (only 32-bit BGRA is produced).
    AVAssetReaderTrackOutput(const AVAssetTrack& track, CoreVideo::OSType pixelFormat);
    ~AVAssetReaderTrackOutput();
    AVAssetReaderTrackOutput(const AVAssetReaderTrackOutput&) = delete;
    AVAssetReaderTrackOutput& operator=(const AVAssetReaderTrackOutput&) = delete;

    void setAlwaysCopiesSampleData(bool copies) { m_AlwaysCopies = copies; }
    // The next frame with one reference for the caller; null at the end of the track or
    // the reader's time range (the reader is then completed) or when not reading.
    CMSampleBufferRef copyNextSampleBuffer();

private:
    friend class AVAssetReader;
    struct State;
    std::unique_ptr<State> m_State;
    AVAssetTrack m_Track;
    CoreVideo::OSType m_PixelFormat;
    bool m_AlwaysCopies = true;
};

class AVAssetReader
{
public:
    // A reader of a loaded file asset; error gets the reason when it cannot read it (the
    // reader then fails to start).
    AVAssetReader(std::shared_ptr<AVURLAsset> asset, std::string* error);
    ~AVAssetReader();
    AVAssetReader(const AVAssetReader&) = delete;
    AVAssetReader& operator=(const AVAssetReader&) = delete;

    void setTimeRange(CMTime start, CMTime duration);
    // A video track of the asset in BGRA, added before reading starts, one output only.
    bool canAddOutput(const AVAssetReaderTrackOutput* output) const;
    void addOutput(AVAssetReaderTrackOutput* output);
    bool startReading();
    void cancelReading();
    AVAssetReaderStatus status() const { return m_Status; }
    const std::string& error() const { return m_Error; }

private:
    friend class AVAssetReaderTrackOutput;
    std::shared_ptr<AVURLAsset> m_Asset;
    AVAssetReaderTrackOutput* m_Output = nullptr;
    AVAssetReaderStatus m_Status = AVAssetReaderStatusUnknown;
    std::string m_Error;
    CMTime m_Start = CMTime{0, 600};
    CMTime m_Duration = kCMTimeInvalid;
};
} // namespace AVFoundation
