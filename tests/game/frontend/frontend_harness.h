// The headless front-end harness: real main-loop passes (the game's start,
// the port's hooks, the asset loader, the SDK) on a builder disc or on no
// disc, with the wait answering at once. A pad script is a table of
// {frames, buttons} written into the first pad's packet before each pass;
// after each scene the recorder walks both ordering tables of the frame and
// keeps their packets decoded. Tests assert a few positions, never whole
// frames.
#pragma once

#include "tests/game/frontend/frame_record.h"
#include "tools/disc_builder/disc_builder.h"

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

namespace zvtest {

struct PadStep {
    int32_t frames;
    uint16_t buttons; // held for those frames, active high
};

// What each pass left behind, noted after its scene ran.
struct FrontendFrame {
    int32_t ran;   // the scene whose handler ran
    int32_t scene; // the scene it left for the next pass
    int32_t timer;
    uint32_t step;
    int32_t idle;
};

// A builder disc with the asset builder's archive; without the track packs
// (textures and runtime) when asked, so no course can be prepared.
const DiscBuilderManifest &FrontendDisc(bool trackPacks = true);
// The same archive with every car runtime pack cut short: the race load
// fails validation.
const DiscBuilderManifest &FrontendBrokenRaceDisc(void);
// The whole builder disc with one archive entry that cannot be read.
const DiscBuilderManifest &FrontendDiscWithBadEntry(int32_t entry);

class FrontendHarness {
public:
    FrontendHarness();
    ~FrontendHarness();

    // Opens the disc (none for an empty path), runs the game's start and
    // the boot load, then enters the front end (scene 2).
    void Start(const std::string &cuePath);
    // One pass with these buttons held.
    void Pass(uint16_t buttons);
    // Runs the script; with until given, stops after the first pass for
    // which it answers true. The passes run.
    int32_t Run(const std::vector<PadStep> &script, const std::function<bool()> &until = nullptr);
    // Passes with no button until the predicate holds or limit passes ran;
    // the passes run.
    int32_t RunUntil(const std::function<bool()> &until, int32_t limit);

    const std::vector<DecodedPrim> &lastFrame() const { return m_lastFrame; }
    const std::vector<FrontendFrame> &frames() const { return m_frames; }
    // Standard error since Start.
    std::string errors();
    // The first pass (index into frames) that ran scene, -1 none.
    int32_t FirstPassIn(int32_t scene) const;

    // Called by the recorder.
    void Record(void);

private:
    std::vector<DecodedPrim> m_lastFrame;
    std::vector<FrontendFrame> m_frames;
    std::string m_errors;
    bool m_capturing = false;
    // The display variables the harness took away, given back when it goes.
    std::string m_display, m_waylandDisplay;
    bool m_hadDisplay = false, m_hadWaylandDisplay = false;
};

} // namespace zvtest
