/*
 * Probes, decodes and plays movies with FFmpeg behind AVFoundation's asset, item, output, player
 * and reader interfaces. Loading an asset's keys probes the movie once and publishes the result;
 * outputs, audio renderers and readers then each open a demuxer of their own from it. The player
 * derives its time from a host clock, video frames are decoded when an output is asked for a time,
 * and RenderAudio drives the taps. Failures met while playing are gathered in an object shared
 * through the item, and the player announces them on a run-loop turn. Keys must be loaded before
 * an item or reader is made.
 */
#include "Platform/AVFoundation/AVMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVAudioTapSource.h"
#include "Platform/AVFoundation/AVNotifications.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>

namespace AVFoundation
{
const char* const AVMediaTypeVideo = "vide";
const char* const AVMediaTypeAudio = "soun";
const char* const AVAudioTimePitchAlgorithmTimeDomain = "AVAudioTimePitchAlgorithmTimeDomain";
const char* const AVAudioTimePitchAlgorithmVarispeed = "AVAudioTimePitchAlgorithmVarispeed";

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    return CMTime{value, timescale};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale)
{
    if (!std::isfinite(seconds) || preferredTimescale <= 0)
        return kCMTimeInvalid;
    // Rounds to the nearest tick: 0.1 s at 600 becomes 60. The bound below lies just under the
    // largest 64-bit integer, about 9.22e18, so the cast cannot overflow.
    const double value = std::round(seconds * preferredTimescale);
    if (std::fabs(value) >= 9.2e18)
        return kCMTimeInvalid;
    return CMTime{int64_t(value), preferredTimescale};
}

double CMTimeGetSeconds(CMTime time)
{
    // NaN makes ordered comparisons false, so callers either test for a finite value or write
    // their checks so that NaN fails them.
    if (!time.IsValid())
        return std::numeric_limits<double>::quiet_NaN();
    return double(time.value) / double(time.timescale);
}

// What probing a movie file found: its path (or the URL its resource loader serves) and
// tracks, and which track is the video.
struct AVMovieFile
{
    std::string path;
    // Null for a movie read from a file; when set, path holds the full URL and contentLength is
    // known.
    std::shared_ptr<AVAssetResourceLoader> resourceLoader;
    int64_t contentLength = 0;
    std::vector<AVAssetTrack> tracks;
    // The demuxer's index of the first video stream with a decoder, not a track ID; -1 when there
    // is none.
    int videoStream = -1;
    double durationSeconds = 0.0;
    // The demuxer's stream of each track ID.
    std::vector<std::pair<int32_t, int>> streamOfTrack;
};

// The first reason an item's media failed to read or decode while it played; shared by
// the item with the outputs and renderers that decode for it.
struct AVPlaybackFailure
{
    mutable std::mutex mutex;
    std::string error;

    // Keeps the first reason, so an output may report the same failure on each query without
    // changing the text.
    void Report(const std::string& reason)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (error.empty())
            error = reason;
    }
    std::string Error() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return error;
    }
};

namespace
{
const char* const kAssetKeys[] = {"tracks", "duration", "playable"};

std::string FFmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

std::string PathOfURL(const std::string& url)
{
    const std::string fileScheme = "file://";
    if (url.compare(0, fileScheme.size(), fileScheme) == 0)
        return url.substr(fileScheme.size());
    return url;
}

bool IsFileURL(const std::string& url)
{
    const size_t scheme = url.find("://");
    return scheme == std::string::npos || url.compare(0, scheme, "file") == 0;
}

// The container's sample entry code read the platform's way (first letter highest); raw
// 32-bit frames are described by their pixel layout ('BGRA', or 32 for ARGB).
uint32_t MediaSubTypeOf(const AVCodecParameters& codec)
{
    if (codec.codec_id == AV_CODEC_ID_RAWVIDEO)
    {
        if (codec.format == AV_PIX_FMT_BGRA)
            return CoreVideo::kCVPixelFormatType_32BGRA;
        if (codec.format == AV_PIX_FMT_ARGB)
            return CoreVideo::kCVPixelFormatType_32ARGB;
    }
    const uint32_t tag = codec.codec_tag;
    // FFmpeg keeps the first letter in the lowest byte. The tag of "avc1" is 0x31637661 and comes
    // out as 0x61766331, with 'a' on top.
    return (tag & 0xff) << 24 | ((tag >> 8) & 0xff) << 16 | ((tag >> 16) & 0xff) << 8 | (tag >> 24);
}

int32_t FormatDepthOf(const AVCodecParameters& codec)
{
    if (codec.bits_per_coded_sample > 0)
        return codec.bits_per_coded_sample;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(codec.format));
    if (descriptor == nullptr)
        return 0;
    // Without a coded depth, a pixel format with alpha counts as 32 bits and one without as 24.
    return (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) != 0 ? 32 : 24;
}

double SecondsOf(int64_t timestamp, AVRational timeBase)
{
    return double(timestamp) * av_q2d(timeBase);
}

// Why the next packet of a stream that plays could not be had, empty for the end of the
// data: a failed read, or one that came back short (the container's index promises bytes
// the file no longer has).
std::string ReadFailure(int readResult)
{
    // The end of the data is an ordinary outcome here; whether it came too early is for the caller
    // to judge.
    if (readResult >= 0 || readResult == AVERROR_EOF)
        return std::string();
    return "The movie's data could not be read: " + FFmpegErrorText(readResult);
}

std::string PacketFailure(const AVPacket& packet, AVRational timeBase)
{
    // The demuxer sets this flag on a packet it could not read whole. A packet without a time is
    // reported at 0.000 s; a time of 135000 in a base of 1/90000 reads "1.500 s".
    if ((packet.flags & AV_PKT_FLAG_CORRUPT) == 0)
        return std::string();
    char seconds[32];
    std::snprintf(seconds, sizeof(seconds), "%.3f", packet.pts != AV_NOPTS_VALUE ? SecondsOf(packet.pts, timeBase) : 0.0);
    return std::string("The movie's data is damaged or cut short at ") + seconds + " s";
}

// A decoder's answer other than "more input" or "done" means the data was not a valid
// stream.
std::string DecodeFailure(int result)
{
    if (result >= 0 || result == AVERROR(EAGAIN) || result == AVERROR_EOF)
        return std::string();
    return "The movie could not be decoded: " + FFmpegErrorText(result);
}

// Reads of a movie whose bytes the resource loader's delegate serves: each read asks for
// the bytes at the position, as the platform asks for byte ranges.
struct LoaderStream
{
    std::shared_ptr<AVAssetResourceLoader> loader;
    std::string url;
    int64_t length = 0;
    // Moved by reads and seeks alike; it stays between 0 and length.
    int64_t position = 0;
};

// Serves one read of the demuxer with one loading request and blocks until the delegate answers or
// the time-out passes. A refused, failed or timed-out request becomes an I/O error, which reaches
// the caller as a failed read.
int ReadFromLoader(void* opaque, uint8_t* buffer, int size)
{
    LoaderStream& stream = *static_cast<LoaderStream*>(opaque);
    if (stream.position >= stream.length || size <= 0)
        return AVERROR_EOF;
    // Cuts the request at the end of the resource: with 100000 bytes in all and the position at
    // 65536, a read of 65536 asks for 34464.
    const int64_t wanted = std::min<int64_t>(size, stream.length - stream.position);
    AVAssetResourceLoadingRequest request(stream.url, false, true, stream.position, wanted);
    if (!stream.loader->Load(request))
        return AVERROR(EIO);
    const std::vector<uint8_t>& bytes = request.ReceivedBytes();
    // A delegate may send more than was asked, and the surplus is dropped so that the buffer
    // cannot overrun. If it sends less, the position moves by that much and the next read goes on
    // from there.
    const size_t count = std::min(bytes.size(), size_t(wanted));
    if (count == 0)
        return AVERROR_EOF;
    std::memcpy(buffer, bytes.data(), count);
    stream.position += int64_t(count);
    return int(count);
}

int64_t SeekInLoader(void* opaque, int64_t offset, int whence)
{
    LoaderStream& stream = *static_cast<LoaderStream*>(opaque);
    // The force bit is a hint combined with the mode, so it is removed before the mode is
    // compared.
    whence &= ~AVSEEK_FORCE;
    // A question about the total size, which must leave the position alone.
    if (whence == AVSEEK_SIZE)
        return stream.length;
    int64_t position = offset;
    if (whence == SEEK_CUR)
        position = stream.position + offset;
    else if (whence == SEEK_END)
        position = stream.length + offset;
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    // Standing exactly at the end is allowed; the next read then reports the end of the data.
    if (position < 0 || position > stream.length)
        return AVERROR(EINVAL);
    stream.position = position;
    return position;
}

// An open movie: the demuxer and, for a movie read through a resource loader, its I/O.
struct MovieInput
{
    AVFormatContext* context = nullptr;
    AVIOContext* io = nullptr;
    std::unique_ptr<LoaderStream> stream;

    ~MovieInput()
    {
        // The demuxer is closed first, while its I/O still exists. The buffer is freed through the
        // I/O context because FFmpeg may have replaced the one it was given. The stream that the
        // callbacks point at is a member and so goes last, after this body has run.
        avformat_close_input(&context);
        if (io != nullptr)
        {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};
typedef std::unique_ptr<MovieInput> FormatContextPtr;

constexpr int kLoaderReadBytes = 64 * 1024;

// Opens the movie at the path, or through the loader when one is given (the content
// length then known).
FormatContextPtr OpenFormat(const std::string& path, const std::shared_ptr<AVAssetResourceLoader>& loader, int64_t length, std::string* error)
{
    // Owned from the start, so each early return below releases whatever has been set up by then.
    FormatContextPtr input(new MovieInput);
    if (loader != nullptr)
    {
        // Lives on the heap because the I/O context keeps its address for as long as the movie is
        // open.
        input->stream.reset(new LoaderStream{loader, path, length, 0});
        uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kLoaderReadBytes));
        input->io = buffer != nullptr ? avio_alloc_context(buffer, kLoaderReadBytes, 0, input->stream.get(), &ReadFromLoader, nullptr, &SeekInLoader) : nullptr;
        if (input->io == nullptr)
        {
            av_free(buffer);
            *error = "Cannot read \"" + path + "\": out of memory";
            return nullptr;
        }
        input->context = avformat_alloc_context();
        if (input->context == nullptr)
        {
            *error = "Cannot read \"" + path + "\": out of memory";
            return nullptr;
        }
        // The I/O has to be in place before the open call, which already reads through it; the
        // flag tells FFmpeg that the caller owns it and must free it.
        input->context->pb = input->io;
        input->context->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    // On failure FFmpeg frees the context and clears the pointer, which leaves only the I/O for
    // the destructor. With a loader no file name is given, since the bytes come from the
    // callbacks.
    int result = avformat_open_input(&input->context, loader != nullptr ? nullptr : path.c_str(), nullptr, nullptr);
    if (result < 0)
    {
        *error = "Cannot open \"" + path + "\": " + FFmpegErrorText(result);
        return nullptr;
    }
    // Reads some packets ahead to fill in stream details that the header may lack.
    result = avformat_find_stream_info(input->context, nullptr);
    if (result < 0)
    {
        *error = "Cannot read the tracks of \"" + path + "\": " + FFmpegErrorText(result);
        return nullptr;
    }
    return input;
}

// Asks the loader's delegate for the length of the URL's bytes; 0 when it does not answer.
int64_t LoadContentLength(AVAssetResourceLoader& loader, const std::string& url, std::string* error)
{
    // Asks for content information alone, so the delegate has no data to send.
    AVAssetResourceLoadingRequest request(url, true, false);
    if (!loader.Load(request))
    {
        *error = request.isCancelled() ? "The request for \"" + url + "\" timed out" : "The request for \"" + url + "\" failed";
        return 0;
    }
    const int64_t length = request.contentInformationRequest()->contentLength;
    // Byte ranges are required because the demuxer jumps about in the movie and reads from any
    // offset.
    if (length <= 0 || !request.contentInformationRequest()->byteRangeAccessSupported)
        *error = "The resource loader served no byte ranges of \"" + url + "\"";
    return *error == "" ? length : 0;
}
} // namespace

namespace
{
// Guards s_Dispatch, which one thread may replace while another dispatches a job.
std::mutex s_DispatchMutex;
AVDispatchFunction s_Dispatch;

// What probing the movie found: its tracks, or the reason it could not be read.
std::unique_ptr<AVMovieFile> ProbeMovie(const std::string& url, const std::shared_ptr<AVAssetResourceLoader>& resourceLoader, std::string* error)
{
    const std::string path = PathOfURL(url);
    // The delegate is looked up here, when the load runs, so it has to be set before the keys are
    // requested. File URLs are opened directly even if a delegate exists.
    const bool served = !IsFileURL(url) && resourceLoader->HasDelegate();
    if (!IsFileURL(url) && !served)
    {
        *error = "The URL's scheme is not served: " + url;
        return nullptr;
    }
    const int64_t length = served ? LoadContentLength(*resourceLoader, url, error) : 0;
    if (!error->empty())
        return nullptr;
    FormatContextPtr input = OpenFormat(path, served ? resourceLoader : nullptr, length, error);
    if (input == nullptr)
        return nullptr;
    const AVFormatContext* context = input->context;
    std::unique_ptr<AVMovieFile> file(new AVMovieFile);
    file->path = path;
    if (served)
    {
        file->resourceLoader = resourceLoader;
        file->contentLength = length;
    }
    // FFmpeg counts this in microseconds: 2000000 becomes 2.0 s. Without a known duration the
    // field stays 0.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        file->durationSeconds = double(context->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < context->nb_streams; ++i)
    {
        const AVStream* stream = context->streams[i];
        AVAssetTrack track;
        // IDs count from 1 over all streams, including those skipped below. A movie with video,
        // data and audio streams in that order gets tracks 1 and 3, which is why streamOfTrack
        // keeps the mapping.
        track.trackID = int32_t(i + 1);
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
        {
            track.mediaType = AVMediaTypeVideo;
            track.naturalWidth = float(stream->codecpar->width);
            track.naturalHeight = float(stream->codecpar->height);
            if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
                track.nominalFrameRate = float(av_q2d(stream->avg_frame_rate));
            // A video track without a decoder is still listed as a track, but the search goes on
            // for one that can be played.
            if (file->videoStream < 0 && avcodec_find_decoder(stream->codecpar->codec_id) != nullptr)
                file->videoStream = int(i);
        }
        else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
        {
            track.mediaType = AVMediaTypeAudio;
            // Channel count and rate are filled in only for a track that can be decoded.
            if (avcodec_find_decoder(stream->codecpar->codec_id) != nullptr)
            {
                track.channelCount = uint32_t(std::max(0, stream->codecpar->ch_layout.nb_channels));
                track.sampleRate = double(std::max(0, stream->codecpar->sample_rate));
            }
            const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0);
            // "und" is the standard code for an undetermined language and is treated like a
            // missing tag.
            if (language != nullptr && std::strcmp(language->value, "und") != 0)
                track.languageCode = language->value;
        }
        else
            continue;
        file->streamOfTrack.push_back({track.trackID, int(i)});
        // A time base of 1/90000 gives a scale of 90000. One with another numerator has no whole
        // number of ticks per second that this form could take over, so 600 is used.
        if (stream->time_base.num == 1 && stream->time_base.den > 0)
            track.naturalTimeScale = stream->time_base.den;
        else
            track.naturalTimeScale = 600;
        track.estimatedDataRate = float(stream->codecpar->bit_rate);
        track.mediaSubType = MediaSubTypeOf(*stream->codecpar);
        track.formatDepth = FormatDepthOf(*stream->codecpar);
        if (stream->duration != AV_NOPTS_VALUE && stream->time_base.den > 0)
            track.timeRangeDuration = CMTimeMakeWithSeconds(SecondsOf(stream->duration, stream->time_base), 600);
        file->tracks.push_back(track);
    }
    return file;
}
} // namespace

void SetAVDispatchFunction(AVDispatchFunction dispatch)
{
    std::lock_guard<std::mutex> lock(s_DispatchMutex);
    // An empty function brings back the default of one detached thread per job.
    s_Dispatch = std::move(dispatch);
}

void AVDispatch(std::function<void()> job)
{
    AVDispatchFunction dispatch;
    {
        std::lock_guard<std::mutex> lock(s_DispatchMutex);
        // Copied under the lock and called outside it, so a dispatcher that runs the job at once
        // may let that job dispatch again without deadlock.
        dispatch = s_Dispatch;
    }
    if (dispatch)
        dispatch(std::move(job));
    else
        std::thread(std::move(job)).detach();
}

// Shared with the loading job, so an asset may go away while its keys load.
struct AVURLAsset::LoadState
{
    mutable std::mutex mutex;
    bool started = false;
    bool loaded = false;
    bool cancelled = false;
    std::string error;
    // Set once, together with loaded, and not replaced afterwards; pointers handed out by
    // MovieFile rely on that.
    std::unique_ptr<AVMovieFile> file;
    std::vector<std::string> requestedKeys;
    std::vector<std::function<void()>> completions;
};

AVURLAsset::AVURLAsset(std::string url)
    : m_URL(std::move(url))
    , m_ResourceLoader(std::make_shared<AVAssetResourceLoader>())
    , m_State(std::make_shared<LoadState>())
{
}

AVURLAsset::~AVURLAsset() = default;

// Records the keys and makes sure the movie is probed once, however many calls are made and
// whichever keys they name. The first call starts the job, calls during the load only queue their
// completion, and calls after it have theirs dispatched directly.
void AVURLAsset::loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, const std::function<void()>& completion)
{
    const std::function<void()> done = completion ? completion : [] {};
    bool start = false;
    bool loaded = false;
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        for (const std::string& key : keys)
            if (std::find(m_State->requestedKeys.begin(), m_State->requestedKeys.end(), key) == m_State->requestedKeys.end())
                m_State->requestedKeys.push_back(key);
        loaded = m_State->loaded;
        if (!loaded)
        {
            // Queued under the lock the job takes to publish its result. The completion is
            // therefore either in the list the job swaps out or sees loaded set; it cannot fall
            // between the two.
            m_State->completions.push_back(done);
            start = !m_State->started;
            m_State->started = true;
        }
    }
    if (loaded)
    {
        // Goes through the dispatcher even though nothing is left to load, so the caller gets its
        // completion the same way in both cases.
        AVDispatch(done);
        return;
    }
    if (!start)
        return;
    // Captures the shared state and copies, not the asset itself, which may be destroyed before
    // the job ends.
    AVDispatch([state = m_State, url = m_URL, resourceLoader = m_ResourceLoader] {
        std::string error;
        std::unique_ptr<AVMovieFile> file = ProbeMovie(url, resourceLoader, &error);
        std::vector<std::function<void()>> completions;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->file = std::move(file);
            state->error = error;
            state->loaded = true;
            // Taken out and run without the lock, because a completion will usually ask for a
            // key's status, which takes the same mutex.
            completions.swap(state->completions);
        }
        for (const std::function<void()>& completion : completions)
            completion();
    });
}

void AVURLAsset::cancelLoading()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // Does not stop the probing: the job still runs and its completions are still called. It only
    // makes the requested keys read as cancelled and hides the movie. After the load it has no
    // effect.
    if (!m_State->loaded)
        m_State->cancelled = true;
}

AVKeyValueStatus AVURLAsset::statusOfValueForKey(const std::string& key, std::string* error) const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // A key nobody asked for is unknown even when the movie has long been probed.
    if (std::find(m_State->requestedKeys.begin(), m_State->requestedKeys.end(), key) == m_State->requestedKeys.end())
        return AVKeyValueStatusUnknown;
    if (m_State->cancelled)
        return AVKeyValueStatusCancelled;
    if (!m_State->loaded)
        return AVKeyValueStatusLoading;
    std::string reason;
    // An unknown key fails only once the load is over; until then it reads as loading like the
    // others.
    if (std::find(std::begin(kAssetKeys), std::end(kAssetKeys), key) == std::end(kAssetKeys))
        reason = "The key \"" + key + "\" is not known to this asset";
    else if (m_State->file == nullptr)
        reason = m_State->error;
    if (reason.empty())
        return AVKeyValueStatusLoaded;
    if (error != nullptr)
        *error = reason;
    return AVKeyValueStatusFailed;
}

const AVMovieFile* AVURLAsset::MovieFile() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // The plain pointer stays good after the lock is released, since the file lives as long as the
    // load state and is not replaced. Callers must keep the asset alive while they use it.
    return m_State->loaded && !m_State->cancelled ? m_State->file.get() : nullptr;
}

CMTime AVURLAsset::duration() const
{
    const AVMovieFile* file = MovieFile();
    if (file == nullptr)
        return kCMTimeInvalid;
    // 2.0 s becomes 1200 ticks of 1/600 s. A movie whose container gives no duration yields zero,
    // not an invalid time.
    return CMTimeMakeWithSeconds(file->durationSeconds, 600);
}

std::vector<AVAssetTrack> AVURLAsset::tracksWithMediaType(const std::string& mediaType) const
{
    std::vector<AVAssetTrack> tracks;
    if (const AVMovieFile* file = MovieFile())
        for (const AVAssetTrack& track : file->tracks)
            if (track.mediaType == mediaType)
                tracks.push_back(track);
    return tracks;
}

bool AVURLAsset::isPlayable() const
{
    const AVMovieFile* file = MovieFile();
    return file != nullptr && file->videoStream >= 0;
}

// Decodes the video track forward from the last key frame before the asked time and
// keeps the frame shown then and the one after it.
struct AVPlayerItemVideoOutput::Decoder
{
    // Each decoder has a demuxer of its own, so seeking for one output does not disturb another,
    // or the audio.
    FormatContextPtr format;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    // The two frames trade places by pointer as playback moves on; no picture is copied for that.
    AVFrame* current = nullptr;
    AVFrame* next = nullptr;
    // Frame times in the track's time base, compared with item times exactly: a frame
    // at 0.3 s is shown at 0.3 s, whichever way the two times round to a double.
    int64_t currentTimestamp = 0;
    int64_t nextTimestamp = 0;
    bool hasCurrent = false;
    bool hasNext = false;
    // Set at the end of the track or at a failure. A seek clears it unless there was a failure.
    bool ended = false;
    int stream = -1;
    AVRational timeBase = {0, 1};
    double frameRate = 0.0;
    // Where the packets read since the last seek end (the seek's target before the first),
    // and the last one's duration, in the track's time base: data that ends well before
    // the track does was cut short.
    int64_t readEnd = 0;
    int64_t lastPacketDuration = 0;
    // Why the track could not be read or decoded on; decoding stops at a failure.
    std::string failure;

    ~Decoder()
    {
        sws_freeContext(scaler);
        av_frame_free(&current);
        av_frame_free(&next);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }

    bool Open(const AVMovieFile& file)
    {
        std::string error;
        format = OpenFormat(file.path, file.resourceLoader, file.contentLength, &error);
        if (format == nullptr || file.videoStream < 0 || unsigned(file.videoStream) >= format->context->nb_streams)
            return false;
        stream = file.videoStream;
        const AVStream* videoStream = format->context->streams[stream];
        timeBase = videoStream->time_base;
        const AVCodec* decoder = avcodec_find_decoder(videoStream->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        if (codec == nullptr || avcodec_parameters_to_context(codec, videoStream->codecpar) < 0)
            return false;
        // One thread: frames come out in the same order and bytes on every machine.
        codec->thread_count = 1;
        if (avcodec_open2(codec, decoder, nullptr) < 0)
            return false;
        packet = av_packet_alloc();
        current = av_frame_alloc();
        next = av_frame_alloc();
        // If one of these allocations failed, the destructor frees the others.
        return packet != nullptr && current != nullptr && next != nullptr;
    }

    // Decoding goes no further; a reason makes it a failure.
    void Stop(const std::string& reason)
    {
        // An empty reason is the ordinary end of the track and leaves failure empty.
        if (failure.empty())
            failure = reason;
        ended = true;
    }

    // The end of the data came before the end the container gives the track, by more than
    // half of the last frame.
    bool EndsShort() const
    {
        const AVStream* videoStream = format->context->streams[stream];
        if (videoStream->duration == AV_NOPTS_VALUE || videoStream->duration <= 0)
            return false;
        const int64_t start = videoStream->start_time != AV_NOPTS_VALUE ? videoStream->start_time : 0;
        const int64_t frame = lastPacketDuration > 0 ? lastPacketDuration : 1;
        // Both sides are doubled to stay in whole numbers. For a track of 180000 ticks with frames
        // of 9000, data ending at 171000 leaves 18000 against 9000 and is short; ending at 176000
        // leaves 8000 and is accepted.
        return 2 * (start + videoStream->duration - readEnd) > frame;
    }

    // Decodes the frame after the last one into next; false at the end of the track, or at
    // a failure to read or decode it (then failure says why).
    bool DecodeNext()
    {
        while (!ended)
        {
            // The decoder is asked for a frame before it is fed, because one packet may yield
            // several frames or none, and it must be emptied before it takes more.
            const int received = avcodec_receive_frame(codec, next);
            if (received == 0)
            {
                int64_t timestamp = next->best_effort_timestamp;
                if (timestamp == AV_NOPTS_VALUE)
                    timestamp = next->pts;
                // A frame without a time takes that of the current one, or 0 when it is the first,
                // so it counts as due at once.
                nextTimestamp = timestamp == AV_NOPTS_VALUE ? (hasCurrent ? currentTimestamp : 0) : timestamp;
                hasNext = true;
                return true;
            }
            // "Again" means the decoder needs another packet. The other answers end decoding:
            // after a full drain the reason is empty, and otherwise it names the error.
            if (received != AVERROR(EAGAIN))
            {
                Stop(DecodeFailure(received));
                break;
            }
            const int read = av_read_frame(format->context, packet);
            if (read < 0)
            {
                std::string reason = ReadFailure(read);
                if (reason.empty() && EndsShort())
                    reason = "The movie's data ends before its video track does";
                if (!reason.empty())
                {
                    Stop(reason);
                    break;
                }
                // An empty packet starts the drain. The decoder then gives out the frames it held
                // back for reordering, and reports its end on a later pass of this loop.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream)
            {
                std::string reason = PacketFailure(*packet, timeBase);
                if (reason.empty())
                    reason = DecodeFailure(avcodec_send_packet(codec, packet));
                if (packet->pts != AV_NOPTS_VALUE)
                {
                    // The maximum is needed because packets come in decoding order, where a later
                    // packet can have an earlier presentation time.
                    readEnd = std::max(readEnd, packet->pts + std::max<int64_t>(packet->duration, 0));
                    lastPacketDuration = packet->duration;
                }
                // Released before the reason is looked at, so the failing path does not keep the
                // packet's data.
                av_packet_unref(packet);
                if (!reason.empty())
                {
                    Stop(reason);
                    break;
                }
                continue;
            }
            av_packet_unref(packet);
        }
        hasNext = false;
        return false;
    }

    void SeekBefore(CMTime time)
    {
        // Rounds down so that the target is not after the asked time: 300 ticks of 1/600 s become
        // 45000 of 1/90000.
        const int64_t target = std::max<int64_t>(0, av_rescale_q_rnd(time.value, AVRational{1, time.timescale}, timeBase, AV_ROUND_DOWN));
        // Lands on a key frame at or before the target; if the demuxer cannot do that, it goes
        // back to the start of the track.
        if (av_seek_frame(format->context, stream, target, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(format->context, stream, 0, AVSEEK_FLAG_BACKWARD);
        // Drops frames of the old position and takes the decoder out of its drained state, without
        // which a seek after the end would give nothing.
        avcodec_flush_buffers(codec);
        // A failure outlasts the seek, so a damaged movie is not tried again and again.
        ended = !failure.empty();
        hasCurrent = false;
        hasNext = false;
        readEnd = target;
    }

    // Makes current the frame shown at the time; false if there is none.
    bool AdvanceTo(CMTime time)
    {
        const AVRational itemTimeBase = {1, time.timescale};
        // Only a step back seeks. A step forward decodes each frame between, however far it goes,
        // because the later ones may depend on them.
        if (hasCurrent && av_compare_ts(time.value, itemTimeBase, currentTimestamp, timeBase) < 0)
            SeekBefore(time);
        if (!hasCurrent)
        {
            // The first frame is taken whatever its time, so a track that starts after the asked
            // time shows its first frame early.
            if (!hasNext && !DecodeNext())
                return false;
            std::swap(current, next);
            currentTimestamp = nextTimestamp;
            hasCurrent = true;
            hasNext = false;
        }
        for (;;)
        {
            // At the end or a failure the last good frame stays current and the result is still
            // true.
            if (!hasNext && !DecodeNext())
                break;
            // With frames at 0.0, 0.1 and 0.2 s, asking for 0.15 stops with 0.1 current and 0.2
            // waiting. A frame due exactly at the asked time becomes current.
            if (av_compare_ts(nextTimestamp, timeBase, time.value, itemTimeBase) > 0)
                break;
            std::swap(current, next);
            currentTimestamp = nextTimestamp;
            hasNext = false;
        }
        return true;
    }

    CoreVideo::CVPixelBufferRef CopyCurrent()
    {
        CoreVideo::CVPixelBufferRef buffer = nullptr;
        if (CoreVideo::CVPixelBufferCreate(current->width, current->height, CoreVideo::kCVPixelFormatType_32BGRA, &buffer) != CoreVideo::kCVReturnSuccess)
            return nullptr;
        // Hands back the same scaler while size and format stay as they were, and builds a new one
        // when they change in mid-track.
        scaler = sws_getCachedContext(scaler, current->width, current->height, AVPixelFormat(current->format), current->width, current->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler == nullptr)
        {
            CoreVideo::CVPixelBufferRelease(buffer);
            return nullptr;
        }
        uint8_t* planes[4] = {static_cast<uint8_t*>(CoreVideo::CVPixelBufferGetBaseAddress(buffer)), nullptr, nullptr, nullptr};
        // The row step is the buffer's own, since its rows may be wider than the picture.
        int strides[4] = {int(CoreVideo::CVPixelBufferGetBytesPerRow(buffer)), 0, 0, 0};
        sws_scale(scaler, current->data, current->linesize, 0, current->height, planes, strides);
        return buffer;
    }
};

AVPlayerItemVideoOutput::AVPlayerItemVideoOutput(CoreVideo::OSType pixelFormat)
    : m_PixelFormat(pixelFormat)
{
}

AVPlayerItemVideoOutput::~AVPlayerItemVideoOutput() = default;

bool AVMutableComposition::insertTimeRange(CMTime start, CMTime duration, std::shared_ptr<AVURLAsset> asset, CMTime at)
{
    // One asset is taken, once, and its keys must have loaded. The checks below accept only the
    // whole asset placed at time zero.
    if (asset == nullptr || asset->MovieFile() == nullptr || m_Asset != nullptr)
        return false;
    const double assetSeconds = CMTimeGetSeconds(asset->duration());
    // Times match to a tick of the range's own time scale.
    if (CMTimeGetSeconds(start) != 0.0 || CMTimeGetSeconds(at) != 0.0 || !(assetSeconds > 0.0) || !duration.IsValid() ||
        std::fabs(CMTimeGetSeconds(duration) - assetSeconds) > 1.0 / duration.timescale)
        return false;
    m_Asset = std::move(asset);
    // The asset's own length is kept apart from m_Seconds, the length it plays at, since their
    // quotient is the speed.
    m_AssetSeconds = assetSeconds;
    m_Seconds.store(assetSeconds);
    return true;
}

void AVMutableComposition::scaleTimeRange(CMTime start, CMTime duration, CMTime toDuration)
{
    const double seconds = m_Seconds.load();
    const double target = CMTimeGetSeconds(toDuration);
    // The range must be the whole composition at its present length, so a second scaling has to
    // name the already scaled duration. The target is tested in a form that turns away NaN as well
    // as zero.
    if (m_Asset == nullptr || CMTimeGetSeconds(start) != 0.0 || !duration.IsValid() || std::fabs(CMTimeGetSeconds(duration) - seconds) > 1.0 / duration.timescale ||
        !(target > 0.0) || !std::isfinite(target))
        return;
    m_Seconds.store(target);
}

CMTime AVMutableComposition::duration() const
{
    return m_Asset != nullptr ? CMTimeMakeWithSeconds(m_Seconds.load(), 1000000) : kCMTimeInvalid;
}

double AVMutableComposition::AssetSecondsPerSecond() const
{
    const double seconds = m_Seconds.load();
    // An asset of 2 s scaled to 4 s gives 0.5: each second of the item uses up half a second of
    // the asset.
    return m_Asset != nullptr && seconds > 0.0 ? m_AssetSeconds / seconds : 1.0;
}

CMTime AVPlayerItemVideoOutput::AssetTimeOf(CMTime itemTime) const
{
    const double factor = m_Composition != nullptr ? m_Composition->AssetSecondsPerSecond() : 1.0;
    // An unscaled time is returned untouched, which keeps the decoder's comparison in exact ticks.
    if (factor == 1.0 || !itemTime.IsValid())
        return itemTime;
    // The time scale is kept and only the ticks change: at a factor of 0.5, 1800/600 becomes
    // 900/600, so 3 s of the item is 1.5 s of the asset.
    const double value = std::round(double(itemTime.value) * factor);
    if (std::fabs(value) >= 9.2e18)
        return kCMTimeInvalid;
    return CMTimeMake(int64_t(value), itemTime.timescale);
}

// Binds the output to a movie, or releases it when called with nulls. Old state goes first, so an
// output that cannot decode the new movie is left without a decoder and answers that it has no
// frames.
void AVPlayerItemVideoOutput::Attach(const AVMovieFile* file, std::shared_ptr<AVPlaybackFailure> failure, std::shared_ptr<const AVMutableComposition> composition)
{
    m_Decoder.reset();
    m_Failure = std::move(failure);
    m_Composition = std::move(composition);
    // Marks that nothing has been copied since the output was attached.
    m_LastCopiedKey = -1;
    if (file == nullptr || m_PixelFormat != CoreVideo::kCVPixelFormatType_32BGRA)
        return;
    std::unique_ptr<Decoder> decoder(new Decoder);
    if (decoder->Open(*file))
        m_Decoder = std::move(decoder);
}

int64_t AVPlayerItemVideoOutput::CurrentFrameKey() const
{
    // The time stamp serves as the frame's identity. Callers have to make sure there is a decoder.
    return m_Decoder->currentTimestamp;
}

void AVPlayerItemVideoOutput::ReportFailure()
{
    if (m_Failure != nullptr && !m_Decoder->failure.empty())
        m_Failure->Report(m_Decoder->failure);
}

bool AVPlayerItemVideoOutput::hasNewPixelBufferForItemTime(CMTime itemTime)
{
    itemTime = AssetTimeOf(itemTime);
    if (m_Decoder == nullptr || !itemTime.IsValid())
        return false;
    // Moves the decoder but does not mark the frame as taken, so the answer stays true for the
    // same time until the frame is copied.
    const bool shown = m_Decoder->AdvanceTo(itemTime);
    ReportFailure();
    return shown && CurrentFrameKey() != m_LastCopiedKey;
}

CoreVideo::CVPixelBufferRef AVPlayerItemVideoOutput::copyPixelBufferForItemTime(CMTime itemTime, CMTime* displayTime)
{
    itemTime = AssetTimeOf(itemTime);
    if (m_Decoder == nullptr || !itemTime.IsValid())
        return nullptr;
    const bool shown = m_Decoder->AdvanceTo(itemTime);
    // Reported even when a frame is still shown, since the last good picture can hide that
    // decoding stopped.
    ReportFailure();
    if (!shown)
        return nullptr;
    CoreVideo::CVPixelBufferRef buffer = m_Decoder->CopyCurrent();
    if (buffer == nullptr)
        return nullptr;
    // Recorded only after the copy succeeded, so a frame that could not be converted still counts
    // as new. A frame already copied is given out again if asked for.
    m_LastCopiedKey = CurrentFrameKey();
    if (displayTime != nullptr)
    {
        // Converts the frame's time back to the item's: a frame at 1.5 s of the asset with a
        // factor of 0.5 is displayed at 3.0 s, or 270000 ticks of 1/90000.
        const double factor = m_Composition != nullptr ? m_Composition->AssetSecondsPerSecond() : 1.0;
        *displayTime = CMTimeMakeWithSeconds(SecondsOf(m_Decoder->currentTimestamp, m_Decoder->timeBase) / factor, 90000);
    }
    return buffer;
}

AVPlayerItem::AVPlayerItem(std::shared_ptr<AVURLAsset> asset)
    : m_Failure(std::make_shared<AVPlaybackFailure>())
    , m_Asset(std::move(asset))
{
    SetStatus();
}

// Members are initialised in the order they are declared, so m_Asset must stay declared before
// m_Composition, whose initialiser moves the pointer the asset is read from.
AVPlayerItem::AVPlayerItem(std::shared_ptr<AVMutableComposition> composition)
    : m_Failure(std::make_shared<AVPlaybackFailure>())
    , m_Asset(composition != nullptr ? composition->asset() : nullptr)
    , m_Composition(std::move(composition))
{
    SetStatus();
}

// Settles the status once, at construction; keys that load later do not make the item ready.
void AVPlayerItem::SetStatus()
{
    if (m_Asset == nullptr || m_Asset->MovieFile() == nullptr)
        m_Error = "The asset's keys are not loaded or failed";
    else if (!m_Asset->isPlayable())
        m_Error = "The asset has no video track that can be decoded";
    // A later playback failure changes the status but not this flag, so the item still tells its
    // duration afterwards.
    m_Playable = m_Error.empty();
    m_Status.store(m_Playable ? AVPlayerItemStatusReadyToPlay : AVPlayerItemStatusFailed, std::memory_order_release);
}

std::string AVPlayerItem::error() const
{
    std::lock_guard<std::mutex> lock(m_ErrorLock);
    return m_Error;
}

void AVPlayerItem::addStatusObserver(const void* observer, std::function<void()> callback)
{
    // One callback per observer: adding again replaces the earlier one, and an empty callback just
    // removes it.
    removeStatusObserver(observer);
    if (observer != nullptr && callback)
        m_StatusObservers.emplace_back(observer, std::move(callback));
}

void AVPlayerItem::removeStatusObserver(const void* observer)
{
    std::erase_if(m_StatusObservers, [observer](const auto& entry) { return entry.first == observer; });
}

void AVPlayerItem::FailPlay(const std::string& error)
{
    // A play fails once; later reports keep the first error and tell nobody.
    if (status() == AVPlayerItemStatusFailed)
        return;
    {
        std::lock_guard<std::mutex> lock(m_ErrorLock);
        m_Error = error;
    }
    // Published after the error text, so whoever reads the failed status finds the reason already
    // there.
    m_Status.store(AVPlayerItemStatusFailed, std::memory_order_release);
    // An observer may remove itself or others while it hears the change: each one still
    // registered is told once.
    const std::vector<std::pair<const void*, std::function<void()>>> observers = m_StatusObservers;
    for (const auto& heard : observers)
    {
        const void* observer = heard.first;
        // Looks in the live list, not the copy, because an earlier callback in this loop may have
        // removed this observer.
        const bool stillObserving = std::any_of(m_StatusObservers.begin(), m_StatusObservers.end(), [observer](const auto& entry) { return entry.first == observer; });
        if (stillObserving)
            heard.second();
    }
}

CMTime AVPlayerItem::duration() const
{
    if (!m_Playable)
        return kCMTimeInvalid;
    return m_Composition != nullptr ? m_Composition->duration() : m_Asset->duration();
}

void AVPlayerItem::addOutput(AVPlayerItemVideoOutput* output)
{
    // An item that cannot play attaches no movie, and the output then has no frames to give.
    if (output != nullptr)
        output->Attach(m_Playable ? m_Asset->MovieFile() : nullptr, m_Failure, m_Composition);
}

std::string AVPlayerItem::playbackError() const
{
    return m_Failure->Error();
}

void AVPlayerItem::removeOutput(AVPlayerItemVideoOutput* output)
{
    if (output != nullptr)
        output->Attach(nullptr, nullptr, nullptr);
}

void AVPlayerItem::setTrackEnabled(int32_t trackID, bool enabled)
{
    // Only disabled tracks are listed, each at most once, so a track is enabled until someone
    // turns it off.
    const auto found = std::find(m_DisabledTracks.begin(), m_DisabledTracks.end(), trackID);
    if (enabled && found != m_DisabledTracks.end())
        m_DisabledTracks.erase(found);
    else if (!enabled && found == m_DisabledTracks.end())
        m_DisabledTracks.push_back(trackID);
}

bool AVPlayerItem::isTrackEnabled(int32_t trackID) const
{
    return std::find(m_DisabledTracks.begin(), m_DisabledTracks.end(), trackID) == m_DisabledTracks.end();
}

// Decodes one audio track to planar floats at its own rate and channels, and hands a tap
// the frames from its position on.
struct AVPlayer::AudioRenderer final : public AVAudioTapSource
{
    // The largest block handed to a tap, and the size its prepare callback is told to expect.
    static constexpr int64_t kMaxFrames = 1024;

    // Together with the tap this identifies the renderer, so the player can find it again on its
    // next pass.
    int32_t trackID = 0;
    std::shared_ptr<MTAudioProcessingTap> tap;
    FormatContextPtr format;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int channels = 0;
    int rate = 0;
    // Decoded frames not handed out yet, one vector per channel, and the frame number of
    // their first.
    std::vector<std::vector<float>> pending;
    // Counted in frames at the track's rate, like position; the channels' vectors have equal
    // lengths.
    int64_t pendingStart = 0;
    // The next frame to hand out.
    int64_t position = 0;
    bool ended = false;
    // Why the track could not be read or decoded on; it ends there.
    std::string failure;

    ~AudioRenderer()
    {
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }

    bool Open(const AVMovieFile& file, int streamIndex)
    {
        std::string error;
        format = OpenFormat(file.path, file.resourceLoader, file.contentLength, &error);
        if (format == nullptr || streamIndex < 0 || unsigned(streamIndex) >= format->context->nb_streams)
            return false;
        stream = streamIndex;
        const AVCodecParameters* parameters = format->context->streams[stream]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        codec = decoder != nullptr ? avcodec_alloc_context3(decoder) : nullptr;
        if (codec == nullptr || avcodec_parameters_to_context(codec, parameters) < 0)
            return false;
        codec->thread_count = 1;
        if (avcodec_open2(codec, decoder, nullptr) < 0)
            return false;
        channels = codec->ch_layout.nb_channels;
        rate = codec->sample_rate;
        if (channels <= 0 || rate <= 0)
            return false;
        // Changes only the sample format, to one float plane per channel. Layout and rate are the
        // same on both sides, so frame numbers hold before and after.
        if (swr_alloc_set_opts2(&resampler, &codec->ch_layout, AV_SAMPLE_FMT_FLTP, rate, &codec->ch_layout, codec->sample_fmt, rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0)
            return false;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        pending.assign(static_cast<size_t>(channels), std::vector<float>());
        return packet != nullptr && frame != nullptr;
    }

    // Decodes the next frame's samples onto the pending ones; false at the end.
    bool DecodeMore()
    {
        while (!ended)
        {
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0)
            {
                // A time of 45000 in a base of 1/90000 is frame 24000 at 48000 Hz. Without a time
                // the samples are taken to follow the pending ones.
                const int64_t start = frame->pts != AV_NOPTS_VALUE
                                          ? av_rescale_q(frame->pts, format->context->streams[stream]->time_base, AVRational{1, rate})
                                          : pendingStart + int64_t(pending[0].size());
                // The frame's time sets the start only when nothing is pending; otherwise its
                // samples are appended directly behind the others.
                if (pending[0].empty())
                    pendingStart = start;
                const int count = frame->nb_samples;
                std::vector<float*> planes(static_cast<size_t>(channels));
                for (int c = 0; c < channels; ++c)
                {
                    std::vector<float>& plane = pending[size_t(c)];
                    plane.resize(plane.size() + size_t(count));
                    // Points at the new tail, and is taken after the resize because growing the
                    // vector may move its data.
                    planes[size_t(c)] = plane.data() + plane.size() - size_t(count);
                }
                // If fewer samples come out than there was room for, the tail is trimmed: 1000 of
                // 1024 removes 24 from each plane, and an error removes all 1024.
                const int converted = swr_convert(resampler, reinterpret_cast<uint8_t**>(planes.data()), count, const_cast<const uint8_t**>(frame->extended_data), count);
                for (std::vector<float>& plane : pending)
                    plane.resize(plane.size() - size_t(count - std::max(converted, 0)));
                av_frame_unref(frame);
                return true;
            }
            if (received != AVERROR(EAGAIN))
            {
                Stop(DecodeFailure(received));
                break;
            }
            const int read = av_read_frame(format->context, packet);
            if (read < 0)
            {
                // A read error ends the track here. The plain end of the data goes on to drain the
                // decoder, as for video.
                if (!ReadFailure(read).empty())
                {
                    Stop(ReadFailure(read));
                    break;
                }
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            std::string reason;
            if (packet->stream_index == stream)
            {
                reason = PacketFailure(*packet, format->context->streams[stream]->time_base);
                if (reason.empty())
                    reason = DecodeFailure(avcodec_send_packet(codec, packet));
            }
            av_packet_unref(packet);
            if (!reason.empty())
            {
                Stop(reason);
                break;
            }
        }
        return false;
    }

    void Stop(const std::string& reason)
    {
        if (failure.empty())
            failure = reason;
        ended = true;
    }

    // Moves to a frame number. The seek may land earlier than asked; position still holds the
    // exact target, and Pull skips the frames between.
    void StartAt(int64_t target)
    {
        const AVRational timeBase = format->context->streams[stream]->time_base;
        av_seek_frame(format->context, stream, av_rescale_q(std::max<int64_t>(0, target), AVRational{1, rate}, timeBase), AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        for (std::vector<float>& plane : pending)
            plane.clear();
        // Only a placeholder while nothing is pending; the next decoded frame brings the real
        // start.
        pendingStart = 0;
        ended = !failure.empty();
        position = target;
    }

    int64_t PendingEnd() const { return pendingStart + int64_t(pending[0].size()); }

    int64_t Pull(int64_t frames, AudioBufferList& list, CMTimeRangeSeconds& range) override
    {
        // Decodes until the block is covered or the track ends. With position 24000 and 1024
        // frames wanted, pending frames from 23552 to 25600 are enough.
        while (PendingEnd() < position + frames && DecodeMore())
        {
        }
        if (pending[0].empty())
            return 0;
        // A gap in the track's audio: its next frames play where they start.
        position = std::max(position, pendingStart);
        // The pending frames before the position: 448 when they start at 23552 and the position is
        // 24000.
        const int64_t skip = position - pendingStart;
        const int64_t count = std::min(frames, PendingEnd() - position);
        if (count <= 0)
            return 0;
        for (size_t c = 0; c < list.mBuffers.size() && c < pending.size(); ++c)
        {
            AudioBuffer& buffer = list.mBuffers[c];
            // The byte size is the buffer's room on entry and the amount written on return, so a
            // short block at the end of the track is visible to the tap.
            const int64_t copied = std::min(count, int64_t(buffer.mDataByteSize / sizeof(float)));
            std::memcpy(buffer.mData, pending[c].data() + skip, size_t(copied) * sizeof(float));
            buffer.mDataByteSize = uint32_t(copied * int64_t(sizeof(float)));
        }
        // The range is in the asset's seconds, before any scaling by a composition.
        range.start = double(position) / rate;
        range.duration = double(count) / rate;
        range.valid = true;
        position += count;
        // What was handed out is dropped once it piles up.
        const int64_t used = position - pendingStart;
        // Waiting for more than 8192 used frames spares moving the rest of the samples on each
        // pull.
        if (used > 8 * kMaxFrames)
        {
            for (std::vector<float>& plane : pending)
                plane.erase(plane.begin(), plane.begin() + used);
            pendingStart = position;
        }
        return count;
    }

    // Runs the tap over the frames up to the target.
    void RenderTo(int64_t target)
    {
        MTAudioProcessingTap* processing = tap.get();
        if (!processing->prepared)
        {
            // Kept on the tap, not on the renderer, so a new renderer for the same tap does not
            // prepare it twice, and the last release knows whether to unprepare.
            processing->prepared = true;
            AudioStreamBasicDescription description;
            description.mSampleRate = rate;
            description.mChannelsPerFrame = uint32_t(channels);
            // One float, because each channel has a buffer of its own.
            description.mBytesPerFrame = sizeof(float);
            if (processing->callbacks.prepare != nullptr)
                processing->callbacks.prepare(processing, kMaxFrames, &description);
        }
        // A step back, or one of more than half a second, jumps straight to the target without
        // running the tap over what lies between. At 48000 Hz that is more than 24000 frames.
        // After such a jump there is nothing left to render in this call.
        if (target < position || target - position > rate / 2)
            StartAt(target);
        std::vector<std::vector<float>> buffers(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(kMaxFrames)));
        while (position < target && !ended)
        {
            // 2500 frames go out as 1024, 1024 and 452.
            const int64_t frames = std::min(kMaxFrames, target - position);
            AudioBufferList list;
            for (std::vector<float>& buffer : buffers)
                list.mBuffers.push_back(AudioBuffer{1, uint32_t(frames * int64_t(sizeof(float))), buffer.data()});
            const int64_t before = position;
            int64_t framesOut = 0;
            uint32_t flagsOut = 0;
            // Set just for the length of the callback; a request for source audio at another time
            // finds no source and is refused.
            processing->source = this;
            processing->callbacks.process(processing, frames, 0, &list, &framesOut, &flagsOut);
            processing->source = nullptr;
            // A tap that took nothing still moves the track on.
            if (position == before)
                position += frames;
        }
    }
};

AVPlayer::AVPlayer(std::shared_ptr<AVPlayerItem> item, HostClock clock)
    : m_Item(std::move(item))
    , m_Clock(std::move(clock))
{
    m_BaseHostSeconds = m_Clock ? m_Clock() : 0.0;
    // The callback holds a plain pointer to the player, so the destructor has to remove it. Both
    // calls go through currentRunLoop() and must reach the same loop.
    NSRunLoop::currentRunLoop().addTurnObserver(this, [this] { PostEndOnceReached(); });
}

AVPlayer::~AVPlayer()
{
    NSRunLoop::currentRunLoop().removeTurnObservers(this);
}

// A play that failed ends there: the item tells why, once, and the player stops where it
// was; it never reaches the end.
bool AVPlayer::PostFailureOnce()
{
    if (m_Item == nullptr)
        return false;
    // Still true after the first time, so that the caller does not go on to post the end of a play
    // that failed.
    if (m_FailurePosted)
        return true;
    const std::string error = m_Item->playbackError();
    if (error.empty())
        return false;
    m_FailurePosted = true;
    // Fixes the current time before anyone hears of the failure, so observers find the player
    // already standing still.
    setRate(0.0f);
    // The observers may let the player go: keep the item for the change and the post, and
    // touch no member after the item's observers ran.
    const std::shared_ptr<AVPlayerItem> item = m_Item;
    // The status changes before the notification goes out, so its receivers can read the item's
    // error.
    item->FailPlay(error);
    NSNotification notification;
    notification.name = AVPlayerItemFailedToPlayToEndTimeNotification;
    notification.userInfo[AVPlayerItemFailedToPlayToEndTimeErrorKey].text = error;
    notification.object = item.get();
    NSNotificationCenter::defaultCenter().postNotification(notification);
    return true;
}

void AVPlayer::PostEndOnceReached()
{
    if (PostFailureOnce())
        return;
    if (m_EndPosted || m_Rate <= 0.0f || m_Item == nullptr || !m_Clock)
        return;
    const double duration = CMTimeGetSeconds(m_Item->duration());
    // Starting at 1.5 s with rate 2, a quarter second of host time reaches the end of a 2 s movie.
    if (!std::isfinite(duration) || m_BaseItemSeconds + (m_Clock() - m_BaseHostSeconds) * double(m_Rate) < duration)
        return;
    // Set before posting, because an observer that seeks or changes the rate clears it again for
    // the next play; setting it afterwards would undo that.
    m_EndPosted = true;
    // The observers may seek or pause, or let the player go: keep the item for the post.
    const std::shared_ptr<AVPlayerItem> item = m_Item;
    NSNotificationCenter::defaultCenter().postNotification(AVPlayerItemDidPlayToEndTimeNotification, item.get());
}

// Brings the list of renderers in line with the item's audio mix, then runs each tap up to the
// player's present time. The caller sets the pace: audio moves on only when this is called.
void AVPlayer::RenderAudio()
{
    const AVMovieFile* file = m_Item != nullptr && m_Item->status() == AVPlayerItemStatusReadyToPlay ? m_Item->asset()->MovieFile() : nullptr;
    const std::shared_ptr<AVMutableAudioMix> mix = m_Item != nullptr ? m_Item->audioMix() : nullptr;
    if (file == nullptr || mix == nullptr)
    {
        // A failed item or a missing mix ends audio work and gives up the renderers' hold on their
        // taps.
        m_AudioRenderers.clear();
        return;
    }
    std::vector<std::shared_ptr<AudioRenderer>> renderers;
    for (const AVMutableAudioMixInputParameters& parameters : mix->inputParameters)
    {
        if (parameters.audioTapProcessor == nullptr || !m_Item->isTrackEnabled(parameters.trackID))
            continue;
        std::shared_ptr<AudioRenderer> renderer;
        // An existing renderer is reused for its decoding position and its pending samples.
        // Changing the tap or disabling the track drops it, and a new one is opened when needed.
        for (const std::shared_ptr<AudioRenderer>& existing : m_AudioRenderers)
            if (existing->trackID == parameters.trackID && existing->tap == parameters.audioTapProcessor)
                renderer = existing;
        if (renderer == nullptr)
        {
            const auto stream = std::find_if(file->streamOfTrack.begin(), file->streamOfTrack.end(), [&](const std::pair<int32_t, int>& entry) { return entry.first == parameters.trackID; });
            if (stream == file->streamOfTrack.end())
                continue;
            renderer = std::make_shared<AudioRenderer>();
            renderer->trackID = parameters.trackID;
            renderer->tap = parameters.audioTapProcessor;
            // A track that cannot be opened is left out of the list, so the next call tries it
            // again.
            if (!renderer->Open(*file, stream->second))
                continue;
        }
        renderers.push_back(renderer);
    }
    m_AudioRenderers.swap(renderers);
    // The tracks play the asset's time.
    const double factor = m_Item->AssetSecondsPerSecond();
    // Item time 3.0 with a factor of 0.5 is 1.5 s of the asset, which at 48000 Hz is frame 72000.
    const double seconds = ItemSeconds() * factor;
    for (const std::shared_ptr<AudioRenderer>& renderer : m_AudioRenderers)
    {
        // A seek is passed on explicitly because RenderTo would play through a short step forward
        // as if time had passed. The start uses the seek's target, so the audio since then is
        // still rendered below.
        if (m_AudioSeekSeconds >= 0.0)
            renderer->StartAt(int64_t(std::floor(m_AudioSeekSeconds * factor * renderer->rate)));
        renderer->RenderTo(int64_t(std::floor(seconds * renderer->rate)));
        // Only recorded here; the player announces it on a later run-loop turn.
        if (!renderer->failure.empty())
            m_Item->m_Failure->Report(renderer->failure);
    }
    // Cleared after the loop, so that each renderer has seen the seek once.
    m_AudioSeekSeconds = -1.0;
}

double AVPlayer::ItemSeconds() const
{
    // Time is not stored while playing: it is the base plus the host time since then multiplied by
    // the rate. A base of 1.0 at rate 2 after half a second gives 2.0, held between zero and the
    // item's duration. Without a known duration there is no upper limit.
    double seconds = m_BaseItemSeconds;
    if (m_Rate != 0.0f && m_Clock)
        seconds += (m_Clock() - m_BaseHostSeconds) * double(m_Rate);
    const double duration = m_Item ? CMTimeGetSeconds(m_Item->duration()) : 0.0;
    if (std::isfinite(duration))
        seconds = std::min(seconds, duration);
    return std::max(0.0, seconds);
}

void AVPlayer::setRate(float rate)
{
    // Taken while the old rate still applies. Changing m_Rate first would count the time already
    // played at the new speed.
    m_BaseItemSeconds = ItemSeconds();
    m_BaseHostSeconds = m_Clock ? m_Clock() : 0.0;
    m_Rate = std::isfinite(rate) ? rate : 0.0f;
    // A new rate counts as a new play, so reaching the end is announced again.
    m_EndPosted = false;
}

void AVPlayer::seekToTime(CMTime time)
{
    const double seconds = CMTimeGetSeconds(time);
    if (!std::isfinite(seconds))
        return;
    m_BaseItemSeconds = seconds;
    m_BaseHostSeconds = m_Clock ? m_Clock() : 0.0;
    // Passes the target through the same limits as normal play: a seek to 5 s in a 2 s movie ends
    // up at 2 s, and a negative one at 0.
    m_BaseItemSeconds = ItemSeconds();
    // The limited value is zero or more, which keeps it apart from the negative value that means
    // no seek is waiting.
    m_AudioSeekSeconds = m_BaseItemSeconds;
    m_EndPosted = false;
}

CMTime AVPlayer::currentTime() const
{
    return CMTimeMakeWithSeconds(ItemSeconds(), 90000);
}

// Owns one reference of its picture, given up when the sample is released.
struct CMSampleBuffer
{
    CoreVideo::CVPixelBufferRef image = nullptr;
    CMTime presentationTime;
};

CoreVideo::CVPixelBufferRef CMSampleBufferGetImageBuffer(CMSampleBufferRef sample)
{
    return sample != nullptr ? sample->image : nullptr;
}

CMTime CMSampleBufferGetPresentationTimeStamp(CMSampleBufferRef sample)
{
    return sample != nullptr ? sample->presentationTime : kCMTimeInvalid;
}

void CMSampleBufferRelease(CMSampleBufferRef sample)
{
    if (sample == nullptr)
        return;
    CoreVideo::CVPixelBufferRelease(sample->image);
    delete sample;
}

struct AVAssetReaderTrackOutput::State
{
    // Not owned. Reader and output each clear the other's pointer when destroyed, so they may go
    // away in either order.
    AVAssetReader* reader = nullptr;
    AVPlayerItemVideoOutput::Decoder decoder;
};

AVAssetReaderTrackOutput::AVAssetReaderTrackOutput(const AVAssetTrack& track, CoreVideo::OSType pixelFormat)
    : m_State(new State)
    , m_Track(track)
    , m_PixelFormat(pixelFormat)
{
}

AVAssetReaderTrackOutput::~AVAssetReaderTrackOutput()
{
    if (m_State->reader != nullptr && m_State->reader->m_Output == this)
        m_State->reader->m_Output = nullptr;
}

// Decodes from the start of the track on, drops frames before the range and returns the first one
// inside it. No seek is made, so a range that starts late costs the decoding of what precedes it.
CMSampleBufferRef AVAssetReaderTrackOutput::copyNextSampleBuffer()
{
    AVAssetReader* reader = m_State->reader;
    if (reader == nullptr || reader->m_Status != AVAssetReaderStatusReading)
        return nullptr;
    AVPlayerItemVideoOutput::Decoder& decoder = m_State->decoder;
    for (;;)
    {
        if (!decoder.DecodeNext())
        {
            // Running out of frames is completion unless the decoder gave a reason. Either status
            // makes later calls return null at once.
            reader->m_Status = decoder.failure.empty() ? AVAssetReaderStatusCompleted : AVAssetReaderStatusFailed;
            reader->m_Error = decoder.failure;
            return nullptr;
        }
        // CopyCurrent converts the current frame, so the newly decoded one is moved there first.
        std::swap(decoder.current, decoder.next);
        decoder.currentTimestamp = decoder.nextTimestamp;
        decoder.hasCurrent = true;
        decoder.hasNext = false;
        const AVRational trackTimeBase = decoder.timeBase;
        const AVRational startTimeBase = {1, reader->m_Start.timescale};
        // Compared in ticks, not in seconds, so a frame exactly at the start is not lost to
        // rounding.
        if (av_compare_ts(decoder.currentTimestamp, trackTimeBase, reader->m_Start.value, startTimeBase) < 0)
            continue;
        if (reader->m_Duration.IsValid())
        {
            const double end = CMTimeGetSeconds(reader->m_Start) + CMTimeGetSeconds(reader->m_Duration);
            // The end is exclusive: a range of 0.5 s from 1.0 leaves out the frame at 1.5.
            if (SecondsOf(decoder.currentTimestamp, trackTimeBase) >= end)
            {
                reader->m_Status = AVAssetReaderStatusCompleted;
                return nullptr;
            }
        }
        break;
    }
    CoreVideo::CVPixelBufferRef image = decoder.CopyCurrent();
    if (image == nullptr)
    {
        reader->m_Status = AVAssetReaderStatusFailed;
        reader->m_Error = "A frame could not be converted";
        return nullptr;
    }
    CMSampleBuffer* sample = new CMSampleBuffer;
    sample->image = image;
    // In ticks of 1/90000 s: a frame at 0.1 s carries 9000.
    sample->presentationTime = CMTimeMake(av_rescale_q(decoder.currentTimestamp, decoder.timeBase, AVRational{1, 90000}), 90000);
    return sample;
}

AVAssetReader::AVAssetReader(std::shared_ptr<AVURLAsset> asset, std::string* error)
    : m_Asset(std::move(asset))
{
    if (m_Asset == nullptr || m_Asset->MovieFile() == nullptr)
        m_Error = "The asset's keys are not loaded or failed";
    else if (!IsFileURL(m_Asset->URL()) || m_Asset->MovieFile()->resourceLoader != nullptr)
        m_Error = "Only file movies are read";
    // Written on success too, which clears text the caller left in the string.
    if (error != nullptr)
        *error = m_Error;
}

AVAssetReader::~AVAssetReader()
{
    if (m_Output != nullptr)
        m_Output->m_State->reader = nullptr;
}

void AVAssetReader::setTimeRange(CMTime start, CMTime duration)
{
    // An invalid start keeps the one already set, while an invalid duration is stored and means
    // reading to the end of the track.
    if (start.IsValid())
        m_Start = start;
    m_Duration = duration;
}

bool AVAssetReader::canAddOutput(const AVAssetReaderTrackOutput* output) const
{
    // Also asks that the output belongs to no other reader, since it has room for a single one.
    return output != nullptr && m_Output == nullptr && m_Status == AVAssetReaderStatusUnknown && output->m_Track.mediaType == AVMediaTypeVideo &&
           output->m_PixelFormat == CoreVideo::kCVPixelFormatType_32BGRA && output->m_State->reader == nullptr;
}

void AVAssetReader::addOutput(AVAssetReaderTrackOutput* output)
{
    if (!canAddOutput(output))
        return;
    m_Output = output;
    output->m_State->reader = this;
}

bool AVAssetReader::startReading()
{
    // Can be started once; a further call just tells whether reading is under way.
    if (m_Status != AVAssetReaderStatusUnknown)
        return m_Status == AVAssetReaderStatusReading;
    if (m_Error.empty() && m_Output == nullptr)
        m_Error = "The reader has no output";
    // The movie is opened here and not when the output is added, and only if nothing has gone
    // wrong before, so an earlier error keeps its text.
    if (m_Error.empty() && !m_Output->m_State->decoder.Open(*m_Asset->MovieFile()))
        m_Error = "The video track cannot be decoded";
    m_Status = m_Error.empty() ? AVAssetReaderStatusReading : AVAssetReaderStatusFailed;
    return m_Status == AVAssetReaderStatusReading;
}

void AVAssetReader::cancelReading()
{
    // A reader that has completed or failed keeps that status.
    if (m_Status == AVAssetReaderStatusReading || m_Status == AVAssetReaderStatusUnknown)
        m_Status = AVAssetReaderStatusCancelled;
}
} // namespace AVFoundation
