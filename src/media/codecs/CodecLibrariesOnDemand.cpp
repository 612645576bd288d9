// FFmpeg loaded on first need. The program links no FFmpeg library; the
// functions the media layer calls are defined here under FFmpeg's own names
// (its headers check every signature) and forward to the library's function,
// looked up once, the first time each is called. loadCodecLibraries() opens
// the libraries; every codec path calls it before any of these.
#include "media/CodecLibraries.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace rigwell {

// Declared outside the unnamed namespace because the forwarders at the end stand at global scope
// and call it by its qualified name. It either returns a function's address or ends the program,
// so they use the result without a null check.
void* codecFunction(const char* name);

namespace {

// AV_STRINGIFY expands the version macro before quoting it, and the compiler joins the
// neighbouring literals into one name. With a major version of 59, "avutil" becomes
// "libavutil.so.59". `name` must be a string literal for the joining to work.
#define RIGWELL_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

// The libraries by the major versions the program was built against, so a
// library of another interface is never taken.
constexpr std::array kLibraries = {
    RIGWELL_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),         RIGWELL_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    RIGWELL_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),       RIGWELL_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    RIGWELL_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),     RIGWELL_SONAME("avfilter", LIBAVFILTER_VERSION_MAJOR),
};

// The outcome of the one attempt to open the libraries. `handles` runs parallel to kLibraries, so
// handles[0] is libavutil; after a failure the entries from the failing library onwards are still
// null, and `error` must be looked at before they are used.
struct Loaded {
    std::array<void*, kLibraries.size()> handles{};
    std::string error;  // empty once every library is open
};

// Opened once and never closed: codec objects outlive any one export.
const Loaded& loaded() {
    // The lambda runs on the first call only; threads that arrive meanwhile wait for it to finish.
    // Afterwards the object is const and can be read without a lock. A failure is kept as well, so
    // a library installed later is found only after the program restarts.
    static const Loaded libraries = [] {
        Loaded result;
        for (std::size_t i = 0; i < kLibraries.size(); ++i) {
            // RTLD_NOW resolves the library's undefined functions here, so one that does not fit
            // its dependencies fails with a message now instead of in the middle of an export.
            // RTLD_LOCAL keeps its symbols out of the global scope; the program reaches them
            // through the handle alone.
            result.handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
            if (!result.handles[i]) {
                // dlerror() describes the latest failure and clears it, so it is read before any
                // other dl call. It may return null, and then the library's file name stands in
                // the message.
                const char* why = dlerror();
                result.error = std::string("Could not load FFmpeg, which makes videos and plays sounds (") +
                               (why ? why : kLibraries[i]) + ")";
                return result;
            }
        }
        // As the linked programs do: only real problems reach the log.
        using LogLevel = int (*)();
        using SetLogLevel = void (*)(int);
        // Looked up by hand because calling av_log_get_level() here would enter this program's own
        // forwarder, which goes through codecFunction() back into loaded() while `libraries` is
        // still being initialised, and such recursion is undefined behaviour. handles[0] is
        // libavutil, where both log functions live, so kLibraries must keep it first.
        const auto level = reinterpret_cast<LogLevel>(dlsym(result.handles[0], "av_log_get_level"));
        const auto setLevel = reinterpret_cast<SetLogLevel>(dlsym(result.handles[0], "av_log_set_level"));
        // Higher levels print more, so the level is only ever lowered: FFmpeg's default,
        // AV_LOG_INFO (32), drops to AV_LOG_ERROR (16), while a quieter setting such as
        // AV_LOG_FATAL (8) stays. If either function is not found, the level is left alone.
        if (level && setLevel && level() > AV_LOG_ERROR) setLevel(AV_LOG_ERROR);
        return result;
    }();
    return libraries;
}

}  // namespace

// The library's function of that name. A codec path that skipped
// loadCodecLibraries(), or a library without the function, cannot go on.
void* codecFunction(const char* name) {
    // Opens the libraries if nothing has done so yet. What an earlier loadCodecLibraries() adds is
    // the chance to return a failure to the caller, which at this point can no longer be done.
    const Loaded& libraries = loaded();
    // After a failed load some handles are null, and glibc takes a null handle as RTLD_DEFAULT, a
    // search of the program's own global scope, which could find the forwarder of the same name
    // and make it call itself. The search is therefore made only with a complete set.
    if (libraries.error.empty()) {
        for (void* handle : libraries.handles) {
            // The caller does not say which library holds the function, so each is asked in turn
            // and the first match wins: sws_scale is missed in avutil and swresample and found in
            // swscale. The cost is paid once per function, as the forwarder keeps the address.
            if (void* function = dlsym(handle, name)) return function;
        }
    }
    std::fprintf(stderr, "rigwell: FFmpeg's %s is not available%s%s\n", name, libraries.error.empty() ? "" : ": ",
                 libraries.error.c_str());
    // The forwarders have return types from void to pointers and no common way to report a
    // failure, and a null address would crash at the call, so the program stops here with the name
    // already printed.
    std::abort();
}

// The first call, from here or from a forwarder, does the opening; later ones return the stored
// outcome at little cost, so each codec path can begin with it. A failure has to stop that path,
// because the first FFmpeg call it made would abort the program.
Result<void> loadCodecLibraries() {
    const Loaded& libraries = loaded();
    return libraries.error.empty() ? Result<void>::success() : Result<void>::failure(libraries.error);
}

}  // namespace rigwell

// Each forwarder finds its function on its first call; a function-local
// static is initialised once even when threads race to it.
#define RIGWELL_FORWARD(type, name, parameters, arguments)                                             \
    extern "C" type name parameters {                                                                  \
        static const auto function = reinterpret_cast<decltype(&name)>(rigwell::codecFunction(#name));   \
        return function arguments;                                                                     \
    }

// clang-format off
RIGWELL_FORWARD(int, av_buffersink_get_frame, (AVFilterContext *ctx, AVFrame *frame), (ctx, frame))
RIGWELL_FORWARD(int, av_buffersrc_add_frame, (AVFilterContext *ctx, AVFrame *frame), (ctx, frame))
RIGWELL_FORWARD(int, av_channel_layout_copy, (AVChannelLayout *dst, const AVChannelLayout *src), (dst, src))
RIGWELL_FORWARD(void, av_channel_layout_default, (AVChannelLayout *ch_layout, int nb_channels), (ch_layout, nb_channels))
RIGWELL_FORWARD(void, av_channel_layout_uninit, (AVChannelLayout *channel_layout), (channel_layout))
RIGWELL_FORWARD(void, av_dict_free, (AVDictionary **m), (m))
RIGWELL_FORWARD(int, av_dict_set, (AVDictionary **pm, const char *key, const char *value, int flags), (pm, key, value, flags))
RIGWELL_FORWARD(int, av_dict_set_int, (AVDictionary **pm, const char *key, int64_t value, int flags), (pm, key, value, flags))
RIGWELL_FORWARD(int, av_find_best_stream, (AVFormatContext *ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec **decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
RIGWELL_FORWARD(AVFrame *, av_frame_alloc, (void), ())
RIGWELL_FORWARD(void, av_frame_free, (AVFrame **frame), (frame))
RIGWELL_FORWARD(int, av_frame_get_buffer, (AVFrame *frame, int align), (frame, align))
RIGWELL_FORWARD(int, av_frame_make_writable, (AVFrame *frame), (frame))
RIGWELL_FORWARD(void, av_frame_unref, (AVFrame *frame), (frame))
RIGWELL_FORWARD(void, av_free, (void *ptr), (ptr))
RIGWELL_FORWARD(void, av_freep, (void *ptr), (ptr))
RIGWELL_FORWARD(int, av_log_get_level, (void), ())
RIGWELL_FORWARD(void, av_log_set_level, (int level), (level))
RIGWELL_FORWARD(void *, av_malloc, (size_t size), (size))
RIGWELL_FORWARD(AVPacket *, av_packet_alloc, (void), ())
RIGWELL_FORWARD(void, av_packet_free, (AVPacket **pkt), (pkt))
RIGWELL_FORWARD(void, av_packet_rescale_ts, (AVPacket *pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
RIGWELL_FORWARD(void, av_packet_unref, (AVPacket *pkt), (pkt))
RIGWELL_FORWARD(int, av_read_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
RIGWELL_FORWARD(char *, av_strdup, (const char *s), (s))
RIGWELL_FORWARD(int, av_strerror, (int errnum, char *errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))
RIGWELL_FORWARD(int, av_write_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
RIGWELL_FORWARD(int, av_write_trailer, (AVFormatContext *s), (s))
RIGWELL_FORWARD(AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec))
RIGWELL_FORWARD(const AVCodec *, avcodec_find_encoder, (enum AVCodecID id), (id))
RIGWELL_FORWARD(const AVCodec *, avcodec_find_encoder_by_name, (const char *name), (name))
RIGWELL_FORWARD(void, avcodec_free_context, (AVCodecContext **avctx), (avctx))
RIGWELL_FORWARD(int, avcodec_open2, (AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options), (avctx, codec, options))
RIGWELL_FORWARD(int, avcodec_parameters_from_context, (AVCodecParameters *par, const AVCodecContext *codec), (par, codec))
RIGWELL_FORWARD(int, avcodec_parameters_to_context, (AVCodecContext *codec, const AVCodecParameters *par), (codec, par))
RIGWELL_FORWARD(int, avcodec_receive_frame, (AVCodecContext *avctx, AVFrame *frame), (avctx, frame))
RIGWELL_FORWARD(int, avcodec_receive_packet, (AVCodecContext *avctx, AVPacket *avpkt), (avctx, avpkt))
RIGWELL_FORWARD(int, avcodec_send_frame, (AVCodecContext *avctx, const AVFrame *frame), (avctx, frame))
RIGWELL_FORWARD(int, avcodec_send_packet, (AVCodecContext *avctx, const AVPacket *avpkt), (avctx, avpkt))
RIGWELL_FORWARD(const AVFilter *, avfilter_get_by_name, (const char *name), (name))
RIGWELL_FORWARD(AVFilterGraph *, avfilter_graph_alloc, (void), ())
RIGWELL_FORWARD(int, avfilter_graph_config, (AVFilterGraph *graphctx, void *log_ctx), (graphctx, log_ctx))
RIGWELL_FORWARD(int, avfilter_graph_create_filter, (AVFilterContext **filt_ctx, const AVFilter *filt, const char *name, const char *args, void *opaque, AVFilterGraph *graph_ctx), (filt_ctx, filt, name, args, opaque, graph_ctx))
RIGWELL_FORWARD(void, avfilter_graph_free, (AVFilterGraph **graph), (graph))
RIGWELL_FORWARD(int, avfilter_graph_parse_ptr, (AVFilterGraph *graph, const char *filters, AVFilterInOut **inputs, AVFilterInOut **outputs, void *log_ctx), (graph, filters, inputs, outputs, log_ctx))
RIGWELL_FORWARD(AVFilterInOut *, avfilter_inout_alloc, (void), ())
RIGWELL_FORWARD(void, avfilter_inout_free, (AVFilterInOut **inout), (inout))
RIGWELL_FORWARD(AVFormatContext *, avformat_alloc_context, (void), ())
RIGWELL_FORWARD(int, avformat_alloc_output_context2, (AVFormatContext **ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename), (ctx, oformat, format_name, filename))
RIGWELL_FORWARD(void, avformat_close_input, (AVFormatContext **s), (s))
RIGWELL_FORWARD(int, avformat_find_stream_info, (AVFormatContext *ic, AVDictionary **options), (ic, options))
RIGWELL_FORWARD(void, avformat_free_context, (AVFormatContext *s), (s))
RIGWELL_FORWARD(AVStream *, avformat_new_stream, (AVFormatContext *s, const AVCodec *c), (s, c))
RIGWELL_FORWARD(int, avformat_open_input, (AVFormatContext **ps, const char *url, const AVInputFormat *fmt, AVDictionary **options), (ps, url, fmt, options))
RIGWELL_FORWARD(int, avformat_write_header, (AVFormatContext *s, AVDictionary **options), (s, options))
RIGWELL_FORWARD(AVIOContext *, avio_alloc_context, (unsigned char *buffer, int buffer_size, int write_flag, void *opaque, int (*read_packet)(void *opaque, uint8_t *buf, int buf_size), int (*write_packet)(void *opaque, uint8_t *buf, int buf_size), int64_t (*seek)(void *opaque, int64_t offset, int whence)), (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))
RIGWELL_FORWARD(int, avio_close_dyn_buf, (AVIOContext *s, uint8_t **pbuffer), (s, pbuffer))
RIGWELL_FORWARD(void, avio_context_free, (AVIOContext **s), (s))
RIGWELL_FORWARD(void, avio_flush, (AVIOContext *s), (s))
RIGWELL_FORWARD(int, avio_open_dyn_buf, (AVIOContext **s), (s))
RIGWELL_FORWARD(int, swr_alloc_set_opts2, (struct SwrContext **ps, AVChannelLayout *out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset, void *log_ctx), (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx))
RIGWELL_FORWARD(int, swr_convert, (struct SwrContext *s, uint8_t **out, int out_count, const uint8_t **in , int in_count), (s, out, out_count, in, in_count))
RIGWELL_FORWARD(void, swr_free, (struct SwrContext **s), (s))
RIGWELL_FORWARD(int, swr_get_out_samples, (struct SwrContext *s, int in_samples), (s, in_samples))
RIGWELL_FORWARD(int, swr_init, (struct SwrContext *s), (s))
RIGWELL_FORWARD(void, sws_freeContext, (struct SwsContext *swsContext), (swsContext))
RIGWELL_FORWARD(struct SwsContext *, sws_getContext, (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param), (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
RIGWELL_FORWARD(int, sws_scale, (struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]), (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
// clang-format on
