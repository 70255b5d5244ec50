// Playing one song: the MIDI ticks due at each sequencer tick, the events
// they reach (notes, controllers, programs, bends, tempo), loops and the
// voices each song owns.
#include "tesk/src/tesk/libsnd_local.h"
#include "tesk/src/tesk/tesk_log.h"

static const char kTeskModule[] = "tesk/src/tesk/libsnd_seq";

static int owns(const SndSequence *sequence, int32_t voice)
{
    // A voice counts as owned only while its g_Snd generation still equals the one recorded at
    // key-on. Once the voice is allocated again, its generation differs and the song no longer
    // touches it.
    return sequence->voiceChannel[voice] >= 0 && g_Snd.generation[voice] == sequence->voiceGeneration[voice];
}

static void clear_voice(SndSequence *sequence, int32_t voice)
{
    // -1 in voiceChannel marks a free entry; owns() and release_note treat it as empty.
    sequence->voiceChannel[voice] = -1;
    sequence->voiceNote[voice] = -1;
    sequence->voiceVelocity[voice] = 0;
    sequence->voiceGeneration[voice] = 0;
}

// Keys off every voice the song still owns (a voice allocated to someone
// else since is left alone) and clears its tables.
void SndSeqReleaseOwned(SndSequence *sequence)
{
    for (int32_t v = 0; v < kSndVoiceCount; v++) {
        if (owns(sequence, v)) {
            SndVoiceKeyOffNow(v);
        }
        clear_voice(sequence, v);
    }
}

static void channel_defaults(SndSequence *sequence)
{
    // Resets every channel to fixed defaults. SndSeqRestart calls it, so each pass of a song
    // starts from the same channel state.
    for (int c = 0; c < kSndChannels; c++) {
        sequence->channels[c] = SndChannel{(uint8_t)c, 127, 64, 64};
    }
}

// Back to the first event. A song whose first delta cannot be read has no
// events; it waits at the end of its bytes.
void SndSeqRestart(SndSequence *sequence)
{
    // Reading starts again after the header, with running status cleared by the new reader.
    sequence->reader = Tesk_SeqReaderAt(sequence->image, sequence->size);
    sequence->delta = 0;
    // The first delta is read now, so SndSeqPlayStep counts down to the first event. If it cannot
    // be read, delta stays 0 and the reader sits at the end.
    if (!Tesk_SeqReadDelta(&sequence->reader, &sequence->delta)) {
        sequence->delta = 0;
    }
    sequence->accumulator = 0;
    channel_defaults(sequence);
    for (int32_t v = 0; v < kSndVoiceCount; v++) {
        clear_voice(sequence, v);
    }
}

// Matches entries by channel and note. Voices now owned by someone else are only dropped from the
// table, not keyed off.
static void release_note(SndSequence *sequence, int32_t channel, int32_t note)
{
    for (int32_t v = 0; v < kSndVoiceCount; v++) {
        if (sequence->voiceChannel[v] == channel && sequence->voiceNote[v] == note) {
            if (owns(sequence, v)) {
                SndVoiceKeyOffNow(v);
            }
            clear_voice(sequence, v);
        }
    }
}

// The volumes come from track 0 of the score row only.
static void note_on(int32_t seq, SndSequence *sequence, int32_t channel, int32_t note, int32_t velocity)
{
    const SndChannel *ch = &sequence->channels[channel];
    const SndScore *record = SndScoreOf(seq, 0);
    int32_t volumeLeft = record != nullptr ? record->volumeLeft : 127;
    int32_t volumeRight = record != nullptr ? record->volumeRight : 127;
    // For example, a channel volume of 127, a velocity of 100 and volumeLeft 127 give w = 100 and
    // left = 100.
    int32_t w = ch->volume * velocity / 127;
    int32_t left = w * volumeLeft / 127;
    int32_t right = w * volumeRight / 127;
    // Pan above 64 lowers the left side, and pan 63 or below lowers the right side; 64 leaves
    // both. For example, pan 96 gives left = 100 * 31 / 63 = 49.
    if (ch->pan > 64) {
        left = (w * volumeLeft / 127) * (127 - ch->pan) / 63;
    }
    if (ch->pan <= 63) {
        right = (w * volumeRight / 127) * ch->pan / 63;
    }
    // Any voice still sounding this note on this channel is released first, so a repeated note
    // does not stack voices.
    release_note(sequence, channel, note);

    int trace = SndSeqTrace();
    SndProgram program;
    if (!SndProgramOf(sequence->bank, ch->program, &program)) {
        if (trace) {
            TESK_LOG(kTeskLogDebug, "SEQ VAB setup failed vab=%d program=%d used=%d max=%d", sequence->bank,
                     ch->program, sequence->bank < kSndBankCount ? g_Snd.banks[sequence->bank].used : -1,
                     g_Snd.maxPrograms);
        }
        return;
    }
    if (program.tones == 0 && trace) {
        TESK_LOG(kTeskLogDebug, "SEQ program has no tones vab=%d program=%d actual=%d", sequence->bank, ch->program,
                 program.toneBlock);
    }
    // g_Snd.busy, set by SsSeqCalledTbyT for the tick, is cleared during the key-ons and put back
    // afterwards.
    int32_t busy = g_Snd.busy;
    g_Snd.busy = 0;
    int keyed = 0;
    // At most 16 tones of the program are tried. Each tone whose key range holds the note gets its
    // own voice.
    int32_t tones = program.tones < 16 ? program.tones : 16;
    for (int32_t j = 0; j < tones; j++) {
        SndTone tone;
        if (!SndToneOf(sequence->bank, ch->program, j, &tone)) {
            break;
        }
        if (trace) {
            TESK_LOG(kTeskLogDebug, "SEQ tone p=%d t=%d actual=%d range=%d..%d vag=%d", ch->program, j,
                     program.toneBlock * 16 + j, tone.low, tone.high, tone.sample);
        }
        if (note < tone.low || note > tone.high) {
            continue;
        }
        int16_t voice = SsUtKeyOn(sequence->bank, ch->program, (int16_t)j, (int16_t)note, 0, (int16_t)left,
                                  (int16_t)right);
        if (voice < 0) {
            continue;
        }
        // The new voice is removed from every song's table, this one included, so exactly one song
        // claims it.
        for (SndSequence &other : g_SndSeq.sequences) {
            clear_voice(&other, voice);
        }
        sequence->voiceChannel[voice] = (int8_t)channel;
        sequence->voiceNote[voice] = (int8_t)note;
        sequence->voiceVelocity[voice] = (uint8_t)velocity;
        // The generation recorded here is what owns() compares against later.
        sequence->voiceGeneration[voice] = g_Snd.generation[voice];
        g_SndSeq.voiceStarts++;
        keyed++;
    }
    g_Snd.busy = busy;
    if (keyed > 0) {
        g_SndSeq.noteOns++;
    } else if (trace) {
        TESK_LOG(kTeskLogDebug, "SEQ note failed vab=%d channel=%d program=%d note=%d velocity=%d", sequence->bank,
                 channel, ch->program, note, velocity);
    }
}

static void bend_channel(SndSequence *sequence, int32_t channel, int32_t bend)
{
    for (int32_t v = 0; v < kSndVoiceCount; v++) {
        // Only voices on this channel that the song still owns are bent.
        if (sequence->voiceChannel[v] == channel && owns(sequence, v)) {
            SsUtPitchBend((int16_t)v, g_Snd.voices[v].vab, g_Snd.voices[v].program, 60, (int16_t)bend);
        }
    }
}

static void channel_event(int32_t seq, SndSequence *sequence, const SeqEvent *event)
{
    int32_t channel = event->status & 0x0F;
    SndChannel *ch = &sequence->channels[channel];
    switch (event->status & 0xF0) {
    case 0x80:
        release_note(sequence, channel, event->data[0]);
        break;
    case 0x90:
        // A note-on with velocity 0 is treated as a note-off.
        if (event->data[1] == 0) {
            release_note(sequence, channel, event->data[0]);
        } else {
            note_on(seq, sequence, channel, event->data[0], event->data[1]);
        }
        break;
    case 0xB0:
        if (event->data[0] == 7) {
            ch->volume = event->data[1];
        } else if (event->data[0] == 10) {
            ch->pan = event->data[1];
        } else if (event->data[0] == 121) {
            // Controller 121 restores volume 127, pan 64 and bend 64, and bends the channel's
            // sounding voices back to 64.
            ch->volume = 127;
            ch->pan = 64;
            ch->bend = 64;
            bend_channel(sequence, channel, 64);
        }
        break;
    case 0xC0:
        // A program change affects only notes that start afterwards.
        ch->program = event->data[0];
        break;
    case 0xE0:
        // Only the second data byte of a pitch bend is kept.
        ch->bend = event->data[1];
        bend_channel(sequence, channel, ch->bend);
        break;
    default: // key pressure, channel pressure
        break;
    }
}

// 1 when the track goes on, 0 at its end (or where its bytes give out).
static int run_events(int32_t seq, SndSequence *sequence)
{
    // Runs every event due at the current MIDI tick. It stops at the first non-zero delta, which
    // is then left for SndSeqPlayStep to count down.
    do {
        SeqEvent event;
        if (!Tesk_SeqReadEvent(&sequence->reader, &event) || event.kind == kSeqEventEndOfTrack) {
            return 0;
        }
        if (event.kind == kSeqEventChannel) {
            channel_event(seq, sequence, &event);
        } else if (event.kind == kSeqEventTempo) {
            // The new tempo takes effect from the next SndSeqPlayStep, through the unit computed
            // there.
            sequence->tempo = event.tempo;
        }
        if (!Tesk_SeqReadDelta(&sequence->reader, &sequence->delta)) {
            return 0;
        }
    } while (sequence->delta == 0);
    return 1;
}

static void end_of_track(int32_t seq, SndSequence *sequence)
{
    SndSeqReleaseOwned(sequence);
    // loopsRemaining 0 means endless: the song always restarts. With loopCount 2, the first end
    // leaves 1 and restarts; the second end sees was == 1 and stops. A loop count of 1 plays the
    // song once.
    if (sequence->loopsRemaining != 0) {
        int16_t was = sequence->loopsRemaining--;
        if (was == 1) {
            sequence->playing = 0;
            SndScore *record = SndScoreOf(seq, 0);
            if (record != nullptr) {
                // Clearing the play flag stops SsSeqCalledTbyT from starting the song again at the
                // next tick.
                record->flags &= ~kSndScorePlay;
            }
            return;
        }
    }
    SndSeqRestart(sequence);
}

void SndSeqPlayStep(int32_t seq)
{
    if (seq < 0 || seq >= kSndSequenceCount || !g_SndSeq.sequences[seq].open) {
        return;
    }
    SndSequence *sequence = &g_SndSeq.sequences[seq];
    const SndScore *record = SndScoreOf(seq, 0);
    if (SndSeqTrace()) {
        TESK_LOG(kTeskLogDebug, "SEQ tick slot=%d playing=%d delta=%u division=%u tempo=%u flags=%x", seq,
                 sequence->playing, sequence->delta, sequence->resolution, sequence->tempo,
                 record != nullptr ? record->flags : 0);
    }
    if (!sequence->playing) {
        sequence->playing = 1;
        // A start from stopped loads the loop count and rewinds, so the song plays from its first
        // event.
        sequence->loopsRemaining = record != nullptr ? record->loopCount : 0;
        SndSeqRestart(sequence);
    }
    // With no tick rate the song is started, but no time passes.
    if (g_SndSeq.rate <= 0) {
        return;
    }
    // The accumulator counts in units where one MIDI tick costs tempo * rate. For example,
    // resolution 480, tempo 500000 and rate 60 add 480000000 per call against a unit of 30000000,
    // giving 16 ticks per call, or 960 per second.
    sequence->accumulator += (uint64_t)sequence->resolution * 1000000u;
    // Whole MIDI ticks at once; each tick counts the delta down, and the
    // tick that reaches 0 runs the events due.
    uint64_t unit = (uint64_t)sequence->tempo * (uint64_t)g_SndSeq.rate;
    uint64_t ticks = sequence->accumulator / unit;
    sequence->accumulator -= ticks * unit;
    while (ticks > 0) {
        if (sequence->delta > ticks) {
            sequence->delta -= (uint32_t)ticks;
            break;
        }
        // A delta of 0 still costs one tick, so events due at once after a restart use up a tick
        // of the count.
        ticks -= sequence->delta == 0 ? 1 : sequence->delta;
        sequence->delta = 0;
        if (!run_events(seq, sequence)) {
            end_of_track(seq, sequence);
            return;
        }
        // A tempo change prices the ticks still to come differently; they
        // were already taken out of the accumulator at the old price.
    }
}
