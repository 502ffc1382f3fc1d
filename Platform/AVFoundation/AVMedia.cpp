#include "Platform/AVFoundation/AVMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace AVFoundation
{
const char* const AVMediaTypeVideo = "vide";
const char* const AVMediaTypeAudio = "soun";

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    return CMTime{value, timescale};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale)
{
    if (!std::isfinite(seconds) || preferredTimescale <= 0)
        return kCMTimeInvalid;
    const double value = std::round(seconds * preferredTimescale);
    if (std::fabs(value) >= 9.2e18)
        return kCMTimeInvalid;
    return CMTime{int64_t(value), preferredTimescale};
}

double CMTimeGetSeconds(CMTime time)
{
    if (!time.IsValid())
        return std::numeric_limits<double>::quiet_NaN();
    return double(time.value) / double(time.timescale);
}

// What probing a movie file found: its path (or the URL its resource loader serves) and
// tracks, and which track is the video.
struct AVMovieFile
{
    std::string path;
    std::shared_ptr<AVAssetResourceLoader> resourceLoader;
    int64_t contentLength = 0;
    std::vector<AVAssetTrack> tracks;
    int videoStream = -1;
    double durationSeconds = 0.0;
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

uint32_t FourCC(const char code[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

// The container's sample entry code read the platform's way (first letter highest); raw
// 32-bit frames are described by their pixel layout ('BGRA', or 32 for ARGB).
uint32_t MediaSubTypeOf(const AVCodecParameters& codec)
{
    if (codec.codec_id == AV_CODEC_ID_RAWVIDEO)
    {
        if (codec.format == AV_PIX_FMT_BGRA)
            return FourCC("BGRA");
        if (codec.format == AV_PIX_FMT_ARGB)
            return 32;
    }
    const uint32_t tag = codec.codec_tag;
    return (tag & 0xff) << 24 | ((tag >> 8) & 0xff) << 16 | ((tag >> 16) & 0xff) << 8 | (tag >> 24);
}

int32_t FormatDepthOf(const AVCodecParameters& codec)
{
    if (codec.bits_per_coded_sample > 0)
        return codec.bits_per_coded_sample;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(codec.format));
    if (descriptor == nullptr)
        return 0;
    return (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) != 0 ? 32 : 24;
}

double SecondsOf(int64_t timestamp, AVRational timeBase)
{
    return double(timestamp) * av_q2d(timeBase);
}

// Reads of a movie whose bytes the resource loader's delegate serves: each read asks for
// the bytes at the position, as the platform asks for byte ranges.
struct LoaderStream
{
    std::shared_ptr<AVAssetResourceLoader> loader;
    std::string url;
    int64_t length = 0;
    int64_t position = 0;
};

int ReadFromLoader(void* opaque, uint8_t* buffer, int size)
{
    LoaderStream& stream = *static_cast<LoaderStream*>(opaque);
    if (stream.position >= stream.length || size <= 0)
        return AVERROR_EOF;
    const int64_t wanted = std::min<int64_t>(size, stream.length - stream.position);
    AVAssetResourceLoadingRequest request(stream.url, false, true, stream.position, wanted);
    if (!stream.loader->Load(request))
        return AVERROR(EIO);
    const std::vector<uint8_t>& bytes = request.ReceivedBytes();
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
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return stream.length;
    int64_t position = offset;
    if (whence == SEEK_CUR)
        position = stream.position + offset;
    else if (whence == SEEK_END)
        position = stream.length + offset;
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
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
    FormatContextPtr input(new MovieInput);
    if (loader != nullptr)
    {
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
        input->context->pb = input->io;
        input->context->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    int result = avformat_open_input(&input->context, loader != nullptr ? nullptr : path.c_str(), nullptr, nullptr);
    if (result < 0)
    {
        *error = "Cannot open \"" + path + "\": " + FFmpegErrorText(result);
        return nullptr;
    }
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
    AVAssetResourceLoadingRequest request(url, true, false);
    if (!loader.Load(request))
    {
        *error = request.isCancelled() ? "The request for \"" + url + "\" timed out" : "The request for \"" + url + "\" failed";
        return 0;
    }
    const int64_t length = request.contentInformationRequest()->contentLength;
    if (length <= 0 || !request.contentInformationRequest()->byteRangeAccessSupported)
        *error = "The resource loader served no byte ranges of \"" + url + "\"";
    return *error == "" ? length : 0;
}
} // namespace

AVURLAsset::AVURLAsset(std::string url)
    : m_URL(std::move(url))
    , m_Path(PathOfURL(m_URL))
    , m_ResourceLoader(std::make_shared<AVAssetResourceLoader>())
{
}

AVURLAsset::~AVURLAsset() = default;

void AVURLAsset::loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, const std::function<void()>& completion)
{
    for (const std::string& key : keys)
        if (std::find(m_RequestedKeys.begin(), m_RequestedKeys.end(), key) == m_RequestedKeys.end())
            m_RequestedKeys.push_back(key);
    if (!m_Probed)
    {
        m_Probed = true;
        const bool served = !IsFileURL(m_URL) && m_ResourceLoader->HasDelegate();
        int64_t length = 0;
        if (!IsFileURL(m_URL) && !served)
            m_Error = "The URL's scheme is not served: " + m_URL;
        else if (served)
            length = LoadContentLength(*m_ResourceLoader, m_URL, &m_Error);
        FormatContextPtr input;
        if (m_Error.empty())
            input = OpenFormat(m_Path, served ? m_ResourceLoader : nullptr, length, &m_Error);
        if (input != nullptr)
        {
            const AVFormatContext* context = input->context;
            std::unique_ptr<AVMovieFile> file(new AVMovieFile);
            file->path = m_Path;
            if (served)
            {
                file->resourceLoader = m_ResourceLoader;
                file->contentLength = length;
            }
            if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
                file->durationSeconds = double(context->duration) / AV_TIME_BASE;
            for (unsigned i = 0; i < context->nb_streams; ++i)
            {
                const AVStream* stream = context->streams[i];
                AVAssetTrack track;
                track.trackID = int32_t(i + 1);
                if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                {
                    track.mediaType = AVMediaTypeVideo;
                    track.naturalWidth = float(stream->codecpar->width);
                    track.naturalHeight = float(stream->codecpar->height);
                    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
                        track.nominalFrameRate = float(av_q2d(stream->avg_frame_rate));
                    if (file->videoStream < 0 && avcodec_find_decoder(stream->codecpar->codec_id) != nullptr)
                        file->videoStream = int(i);
                }
                else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                    track.mediaType = AVMediaTypeAudio;
                else
                    continue;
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
            m_File = std::move(file);
        }
    }
    if (completion)
        completion();
}

AVKeyValueStatus AVURLAsset::statusOfValueForKey(const std::string& key, std::string* error) const
{
    if (std::find(m_RequestedKeys.begin(), m_RequestedKeys.end(), key) == m_RequestedKeys.end())
        return AVKeyValueStatusUnknown;
    std::string reason;
    if (std::find(std::begin(kAssetKeys), std::end(kAssetKeys), key) == std::end(kAssetKeys))
        reason = "The key \"" + key + "\" is not known to this asset";
    else if (m_File == nullptr)
        reason = m_Error;
    if (reason.empty())
        return AVKeyValueStatusLoaded;
    if (error != nullptr)
        *error = reason;
    return AVKeyValueStatusFailed;
}

CMTime AVURLAsset::duration() const
{
    if (m_File == nullptr)
        return kCMTimeInvalid;
    return CMTimeMakeWithSeconds(m_File->durationSeconds, 600);
}

std::vector<AVAssetTrack> AVURLAsset::tracksWithMediaType(const std::string& mediaType) const
{
    std::vector<AVAssetTrack> tracks;
    if (m_File != nullptr)
        for (const AVAssetTrack& track : m_File->tracks)
            if (track.mediaType == mediaType)
                tracks.push_back(track);
    return tracks;
}

bool AVURLAsset::isPlayable() const
{
    return m_File != nullptr && m_File->videoStream >= 0;
}

// Decodes the video track forward from the last key frame before the asked time and
// keeps the frame shown then and the one after it.
struct AVPlayerItemVideoOutput::Decoder
{
    FormatContextPtr format;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* current = nullptr;
    AVFrame* next = nullptr;
    // Frame times in the track's time base, compared with item times exactly: a frame
    // at 0.3 s is shown at 0.3 s, whichever way the two times round to a double.
    int64_t currentTimestamp = 0;
    int64_t nextTimestamp = 0;
    bool hasCurrent = false;
    bool hasNext = false;
    bool ended = false;
    int stream = -1;
    AVRational timeBase = {0, 1};
    double frameRate = 0.0;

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
        return packet != nullptr && current != nullptr && next != nullptr;
    }

    // Decodes the frame after the last one into next; false at the end of the track.
    bool DecodeNext()
    {
        while (!ended)
        {
            const int received = avcodec_receive_frame(codec, next);
            if (received == 0)
            {
                int64_t timestamp = next->best_effort_timestamp;
                if (timestamp == AV_NOPTS_VALUE)
                    timestamp = next->pts;
                nextTimestamp = timestamp == AV_NOPTS_VALUE ? (hasCurrent ? currentTimestamp : 0) : timestamp;
                hasNext = true;
                return true;
            }
            if (received == AVERROR_EOF)
            {
                ended = true;
                break;
            }
            if (received != AVERROR(EAGAIN))
            {
                ended = true;
                break;
            }
            const int read = av_read_frame(format->context, packet);
            if (read < 0)
            {
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        hasNext = false;
        return false;
    }

    void SeekBefore(CMTime time)
    {
        const int64_t target = std::max<int64_t>(0, av_rescale_q_rnd(time.value, AVRational{1, time.timescale}, timeBase, AV_ROUND_DOWN));
        if (av_seek_frame(format->context, stream, target, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(format->context, stream, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        ended = false;
        hasCurrent = false;
        hasNext = false;
    }

    // Makes current the frame shown at the time; false if there is none.
    bool AdvanceTo(CMTime time)
    {
        const AVRational itemTimeBase = {1, time.timescale};
        if (hasCurrent && av_compare_ts(time.value, itemTimeBase, currentTimestamp, timeBase) < 0)
            SeekBefore(time);
        if (!hasCurrent)
        {
            if (!hasNext && !DecodeNext())
                return false;
            std::swap(current, next);
            currentTimestamp = nextTimestamp;
            hasCurrent = true;
            hasNext = false;
        }
        for (;;)
        {
            if (!hasNext && !DecodeNext())
                break;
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
        scaler = sws_getCachedContext(scaler, current->width, current->height, AVPixelFormat(current->format), current->width, current->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler == nullptr)
        {
            CoreVideo::CVPixelBufferRelease(buffer);
            return nullptr;
        }
        uint8_t* planes[4] = {static_cast<uint8_t*>(CoreVideo::CVPixelBufferGetBaseAddress(buffer)), nullptr, nullptr, nullptr};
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

void AVPlayerItemVideoOutput::Attach(const AVMovieFile* file)
{
    m_Decoder.reset();
    m_LastCopiedKey = -1;
    if (file == nullptr || m_PixelFormat != CoreVideo::kCVPixelFormatType_32BGRA)
        return;
    std::unique_ptr<Decoder> decoder(new Decoder);
    if (decoder->Open(*file))
        m_Decoder = std::move(decoder);
}

int64_t AVPlayerItemVideoOutput::CurrentFrameKey() const
{
    return m_Decoder->currentTimestamp;
}

bool AVPlayerItemVideoOutput::hasNewPixelBufferForItemTime(CMTime itemTime)
{
    if (m_Decoder == nullptr || !itemTime.IsValid() || !m_Decoder->AdvanceTo(itemTime))
        return false;
    return CurrentFrameKey() != m_LastCopiedKey;
}

CoreVideo::CVPixelBufferRef AVPlayerItemVideoOutput::copyPixelBufferForItemTime(CMTime itemTime, CMTime* displayTime)
{
    if (m_Decoder == nullptr || !itemTime.IsValid() || !m_Decoder->AdvanceTo(itemTime))
        return nullptr;
    CoreVideo::CVPixelBufferRef buffer = m_Decoder->CopyCurrent();
    if (buffer == nullptr)
        return nullptr;
    m_LastCopiedKey = CurrentFrameKey();
    if (displayTime != nullptr)
        *displayTime = CMTimeMakeWithSeconds(SecondsOf(m_Decoder->currentTimestamp, m_Decoder->timeBase), 90000);
    return buffer;
}

AVPlayerItem::AVPlayerItem(std::shared_ptr<AVURLAsset> asset)
    : m_Asset(std::move(asset))
{
    if (m_Asset == nullptr || m_Asset->MovieFile() == nullptr)
        m_Error = "The asset's keys are not loaded or failed";
    else if (!m_Asset->isPlayable())
        m_Error = "The asset has no video track that can be decoded";
    m_Status = m_Error.empty() ? AVPlayerItemStatusReadyToPlay : AVPlayerItemStatusFailed;
}

CMTime AVPlayerItem::duration() const
{
    return m_Status == AVPlayerItemStatusReadyToPlay ? m_Asset->duration() : kCMTimeInvalid;
}

void AVPlayerItem::addOutput(AVPlayerItemVideoOutput* output)
{
    if (output != nullptr)
        output->Attach(m_Status == AVPlayerItemStatusReadyToPlay ? m_Asset->MovieFile() : nullptr);
}

AVPlayer::AVPlayer(std::shared_ptr<AVPlayerItem> item, HostClock clock)
    : m_Item(std::move(item))
    , m_Clock(std::move(clock))
{
    m_BaseHostSeconds = m_Clock ? m_Clock() : 0.0;
}

double AVPlayer::ItemSeconds() const
{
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
    m_BaseItemSeconds = ItemSeconds();
    m_BaseHostSeconds = m_Clock ? m_Clock() : 0.0;
    m_Rate = std::isfinite(rate) ? rate : 0.0f;
}

void AVPlayer::seekToTime(CMTime time)
{
    const double seconds = CMTimeGetSeconds(time);
    if (!std::isfinite(seconds))
        return;
    m_BaseItemSeconds = seconds;
    m_BaseHostSeconds = m_Clock ? m_Clock() : 0.0;
    m_BaseItemSeconds = ItemSeconds();
}

CMTime AVPlayer::currentTime() const
{
    return CMTimeMakeWithSeconds(ItemSeconds(), 90000);
}
} // namespace AVFoundation
