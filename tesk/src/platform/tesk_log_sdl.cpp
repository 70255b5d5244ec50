#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_log.h>

#include <stdarg.h>
#include <stdio.h>

enum { kTeskLogMessageSize = 1024 };

int32_t tesk_logLevel = kTeskLogDebug;

// Notices remember the generation they were written in; a reset moves to the
// next generation, so no per-site list is needed.
static std::atomic<uint32_t> s_noticeGeneration{1};
static std::atomic<int> s_priorityReady{0};

int Tesk_NoticeOnce(std::atomic<uint32_t> *flag)
{
    uint32_t generation = s_noticeGeneration.load();
    return flag->exchange(generation) != generation;
}

void Tesk_ResetNoticesForTests(void)
{
    s_noticeGeneration.fetch_add(1);
    s_priorityReady.store(0);
}

void tesk_log(uint32_t level, const char *file, int line, const char *function, const char *format, ...)
{
    if (level > kTeskLogError || (int32_t)level < tesk_logLevel) {
        return;
    }
    char message[kTeskLogMessageSize];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    if (length < 0) {
        message[0] = '\0';
    }
    // SDL drops debug lines until the layer's priority is set. A thread that
    // has not seen it set sets it itself (SDL locks its table, so twice does
    // no harm) and marks it only afterwards: a thread that sees the mark logs
    // after the setting, never in the gap between another thread's mark and
    // its setting.
    if (s_priorityReady.load() == 0) {
        SDL_SetLogPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_DEBUG);
        s_priorityReady.store(1);
    }
    static const char kLetters[] = {'D', 'I', 'W', 'E'};
    static const SDL_LogPriority kPriorities[] = {SDL_LOG_PRIORITY_DEBUG, SDL_LOG_PRIORITY_INFO,
                                                  SDL_LOG_PRIORITY_WARN, SDL_LOG_PRIORITY_ERROR};
    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, kPriorities[level], "[%c][%s:%d][%s] %s", kLetters[level],
                   file != nullptr ? file : "", line, function != nullptr ? function : "", message);
}
