// The frame profile: windows of 120 rendered frames whose intervals,
// build, submit and prepare times and sizes are summed; a closed window
// gives means, the 95th percentile and the longest interval.
#include "modern/modern_frame.h"

#include <algorithm>

static const double kNsPerMs = 1e6;

void ModernFrameProfileReset(ModernFrameProfile *profile)
{
    *profile = ModernFrameProfile{};
}

int ModernFrameProfileAdd(ModernFrameProfile *profile, const ModernFrameProfileSample *sample,
                          uint64_t presentedFrames, ModernFrameProfileReport *report)
{
    ModernFrameProfile &p = *profile;
    if (p.frames == 0 && !p.windowOpen) {
        p.windowStart = sample->start;
        p.presentsAtStart = presentedFrames;
        p.windowOpen = 1;
    }
    // The first frame has no previous end: its own start stands in.
    const uint64_t from = p.previousEnd != 0 ? p.previousEnd : sample->start;
    p.intervals[p.frames] = sample->end - from;
    p.buildNs += sample->buildEnd - sample->start;
    p.submitNs += sample->end - sample->buildEnd;
    p.prepareNs += sample->prepareNs;
    p.faces += sample->faces;
    p.vertices += sample->vertices;
    p.batches += sample->batches;
    p.previousEnd = sample->end;
    if (++p.frames < kModernProfileWindow) {
        return 0;
    }
    uint64_t sorted[kModernProfileWindow];
    std::copy(p.intervals, p.intervals + kModernProfileWindow, sorted);
    std::sort(sorted, sorted + kModernProfileWindow);
    const double frames = (double)kModernProfileWindow;
    const double span = (double)(sample->end - p.windowStart);
    report->frames = kModernProfileWindow;
    report->buildMs = (double)p.buildNs / frames / kNsPerMs;
    report->submitMs = (double)p.submitNs / frames / kNsPerMs;
    report->prepareMs = (double)p.prepareNs / frames / kNsPerMs;
    report->faces = (double)p.faces / frames;
    report->vertices = (double)p.vertices / frames;
    report->batches = (double)p.batches / frames;
    report->renderFps = span > 0 ? frames * 1e9 / span : 0.0;
    report->p95Ms = (double)sorted[kModernProfileP95 - 1] / kNsPerMs;
    report->maxMs = (double)sorted[kModernProfileWindow - 1] / kNsPerMs;
    report->queuedFps = span > 0 ? (double)(presentedFrames - p.presentsAtStart) * 1e9 / span : 0.0;
    // The next window starts where this one ended.
    const uint64_t end = sample->end;
    ModernFrameProfileReset(profile);
    p.windowStart = end;
    p.previousEnd = end;
    p.presentsAtStart = presentedFrames;
    p.windowOpen = 1;
    return 1;
}
