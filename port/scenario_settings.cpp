// The scenario's settings, read once on the first frame: what to race
// (mode, series, class, course, car with its gearbox and grade), what to do
// after the finish, a rival grid, start points and an exact start, and how
// to get to the race. A bad value is reported in one line and its default
// stays; absent or empty values take the default silently.
#include "game/car/car_identity.h"
#include "port/base/runtime_config.h"
#include "port/base/runtime_parse.h"
#include "port/scenario_local.h"

#include <stdio.h>
#include <string.h>

namespace {

// Pairs a word a setting accepts with the value it stands for. FindWord searches these tables in
// order and matches exactly and case-sensitively, so "Manual" is not "manual".
struct ScenarioWord {
    const char *word;
    int32_t value;
};

const ScenarioWord kModeWords[] = {{"grand-prix", 1}, {"time-attack", 0}};
const ScenarioWord kSeriesWords[] = {{"grand-prix", 0}, {"extra-gp", 1}};
// "default" maps to -1, the as-saved transmission, so naming it gives the same result as leaving
// the setting out.
const ScenarioWord kTransmissionWords[] = {{"automatic", 0}, {"auto", 0}, {"manual", 1}, {"default", -1}};
const ScenarioWord kAfterFinishWords[] = {{"menu", kScenarioAfterFinishMenu},
                                          {"repeat", kScenarioAfterFinishRepeat},
                                          {"exit", kScenarioAfterFinishExit}};
// Indexed by afterFinish in the summary line, so its order must follow the kScenarioAfterFinish
// values 0, 1 and 2.
const char *const kAfterFinishNames[] = {"menu", "repeat", "exit"};

// kLastGridSlot is the top grid slot value; -1 is also accepted and means no car. kHeadingMask
// keeps 12 bits, so a heading of 4100 becomes 4.
enum {
    kDefaultCar = 3,
    kLastClass = 5,
    kLastCourse = 39,
    kLastCar = 12,
    kLastGridSlot = 12,
    kHeadingMask = 0xFFF,
};

// The setting's text, or null when it is absent or empty.
const char *SettingText(const char *key)
{
    const char *value = RuntimeConfigGet(key);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Writes to out only on a match, so a caller can pass a state field directly and keep its earlier
// value when the text is unknown.
template <size_t N> int FindWord(const ScenarioWord (&words)[N], const char *text, int32_t *out)
{
    for (const ScenarioWord &w : words) {
        if (strcmp(w.word, text) == 0) {
            *out = w.value;
            return 1;
        }
    }
    return 0;
}

// A decimal in min..max, else the fallback (reported unless absent).
int32_t ReadDecimal(const char *key, const char *text, int32_t fallback, int32_t min, int32_t max)
{
    int32_t value = 0;
    // An absent or empty setting gives the fallback without a report.
    if (text == nullptr) {
        return fallback;
    }
    // A value outside min..max is refused like bad text; for example race.class=7 is reported and
    // the class stays 0.
    if (RuntimeParseInt(text, 10, min, max, &value)) {
        return value;
    }
    fprintf(stderr, "zorv-port: ignoring invalid %s=%s (expected %d..%d)\n", key, text, (int)min, (int)max);
    return fallback;
}

int32_t ReadRange(const char *key, int32_t fallback, int32_t min, int32_t max)
{
    return ReadDecimal(key, SettingText(key), fallback, min, max);
}

// One of the words, or a decimal 0..1.
template <size_t N> int32_t ReadWordOrBit(const char *key, const ScenarioWord (&words)[N], int32_t fallback)
{
    const char *text = SettingText(key);
    int32_t value = 0;
    // Words are tried first, then a decimal 0..1, so race.mode=1 means grand prix just as
    // "grand-prix" does. An unknown word such as "sprint" fails both and is reported with the 0..1
    // range.
    if (text != nullptr && FindWord(words, text, &value)) {
        return value;
    }
    return ReadDecimal(key, text, fallback, 0, 1);
}

void ReadTransmission(ScenarioState *s)
{
    const char *text = SettingText("race.transmission");
    // A refused word leaves transmission at the -1 set earlier in ScenarioReadSettings.
    if (text != nullptr && !FindWord(kTransmissionWords, text, &s->transmission)) {
        fprintf(stderr, "zorv-port: invalid race.transmission=%s (expected default, automatic, or manual)\n", text);
    }
}

void ReadAfterFinish(ScenarioState *s)
{
    const char *text = SettingText("race.after_finish");
    // A refused word leaves afterFinish as it was, which the message reports as menu.
    if (text != nullptr && !FindWord(kAfterFinishWords, text, &s->afterFinish)) {
        fprintf(stderr, "zorv-port: invalid race.after_finish=%s (expected menu, repeat, or exit); using menu\n", text);
    }
}

// Both coordinates or none; the heading only with them.
void ReadExactStart(ScenarioState *s)
{
    const char *x = SettingText("start.player_x");
    const char *z = SettingText("start.player_z");
    const char *heading = SettingText("start.player_heading");
    // With neither coordinate there is no exact start, and a heading given alone is ignored
    // without a report.
    if (x == nullptr && z == nullptr) {
        return;
    }
    if (x == nullptr || z == nullptr) {
        fprintf(stderr, "zorv-port: exact start requires both start.player_x and start.player_z\n");
        return;
    }
    int32_t px = 0;
    int32_t pz = 0;
    int32_t ph = -1;
    // All three values are parsed before anything is written, so a bad heading drops the whole
    // exact start and not just the heading.
    if (!RuntimeParseInt(x, 0, INT32_MIN, INT32_MAX, &px) || !RuntimeParseInt(z, 0, INT32_MIN, INT32_MAX, &pz) ||
        (heading != nullptr && !RuntimeParseInt(heading, 0, INT32_MIN, INT32_MAX, &ph))) {
        fprintf(stderr, "zorv-port: invalid exact start coordinates\n");
        return;
    }
    s->exactX = px;
    s->exactZ = pz;
    // Masking happens before the -1 "keep" check can see it: a heading of -1 becomes 4095, a real
    // angle.
    s->exactHeading = heading != nullptr ? (ph & kHeadingMask) : -1;
    s->exactStartSet = 1;
    // startsSet is raised as well, so an exact start counts as a custom start even with no track
    // points given.
    s->startsSet = 1;
    fprintf(stderr, "zorv-port: exact start %d,%d heading=%d\n", (int)px, (int)pz, (int)s->exactHeading);
}

void ReadStartCamera(ScenarioState *s)
{
    const char *text = SettingText("start.camera");
    int32_t view = 0;
    if (text == nullptr) {
        return;
    }
    // Only views 0..2 are taken; anything else is reported and startCamera stays -1.
    if (RuntimeParseInt(text, 0, 0, kScenarioCameraViews - 1, &view)) {
        s->startCamera = view;
    } else {
        fprintf(stderr, "zorv-port: invalid start.camera=%s\n", text);
    }
}

// The items of a comma-separated text shorter than N, each first stripped
// of the given blanks; empty items are skipped and the others read into out
// (at most max). The count, or -1 for a text too long, an item refused or
// one too many.
template <size_t N>
int32_t ReadItems(const char *text, char (&buffer)[N], const char *blanks, int (*read)(const char *, int32_t *),
                  int32_t *out, int32_t max)
{
    // strnlen stops at N, so a length of N means no terminator fits in the buffer. For example, a
    // 256-character grid is refused.
    const size_t length = strnlen(text, N);
    if (length >= N) {
        return -1;
    }
    // The terminator is copied too; items are cut at commas inside this copy, leaving the caller's
    // text untouched.
    memcpy(buffer, text, length + 1);
    int32_t n = 0;
    for (char *item = buffer; item != nullptr;) {
        char *comma = strchr(item, ',');
        if (comma != nullptr) {
            *comma = '\0';
        }
        // Only leading blanks are stripped; trailing ones are left for read to judge. The grid
        // passes no blanks, so " 3" reaches the parser unchanged.
        item += strspn(item, blanks);
        // Empty items are skipped, so "1,,2" yields two items and a text of only commas yields a
        // count of 0.
        if (item[0] != '\0') {
            // n == max is tested before read, so a twelfth item fails the whole list instead of
            // writing past out.
            if (n == max || !read(item, &out[n])) {
                return -1;
            }
            n++;
        }
        item = comma != nullptr ? comma + 1 : nullptr;
    }
    return n;
}

int ReadGridSlot(const char *item, int32_t *out)
{
    return RuntimeParseInt(item, 10, -1, kLastGridSlot, out);
}

// A point, or "-" and "default" for the rival's own place.
int ReadStartPoint(const char *item, int32_t *out)
{
    // Both spellings give -1, which leaves that rival on its own grid place.
    if (strcmp(item, "-") == 0 || strcmp(item, "default") == 0) {
        *out = -1;
        return 1;
    }
    return RuntimeParseInt(item, 0, 0, INT32_MAX, out);
}

} // namespace

int ScenarioParseGrid(const char *value)
{
    if (value == nullptr || value[0] == '\0' || strcmp(value, "default") == 0) {
        return 0;
    }
    char buffer[kScenarioGridTextLimit];
    int32_t grid[kScenarioRivalCount];
    // Exactly 11 items are required; for example 10 values give a count of 10, the list is
    // reported and the grid is left as it was.
    if (ReadItems(value, buffer, "", ReadGridSlot, grid, kScenarioRivalCount) != kScenarioRivalCount) {
        fprintf(stderr, "zorv-port: ignoring invalid race.grid\n");
        return 0;
    }
    ScenarioState *s = &g_ScenarioState;
    // The state is written only after the whole list has parsed.
    memcpy(s->grid, grid, sizeof grid);
    s->gridSet = 1;
    return 1;
}

int ScenarioParseRivalPoints(const char *value, int32_t points[kScenarioRivalCount], int32_t *count)
{
    if (value == nullptr || points == nullptr || count == nullptr) {
        return 0;
    }
    char buffer[kScenarioRivalPointsTextLimit];
    int32_t parsed[kScenarioRivalCount];
    const int32_t n = ReadItems(value, buffer, " \t", ReadStartPoint, parsed, kScenarioRivalCount);
    if (n < 0) {
        return 0;
    }
    // Slots past the parsed count become -1, so "5,7" gives points 5 and 7, then nine -1 entries,
    // with a count of 2.
    for (int32_t i = 0; i < kScenarioRivalCount; i++) {
        points[i] = i < n ? parsed[i] : -1;
    }
    *count = n;
    return 1;
}

void ScenarioParseTrackStarts(void)
{
    ScenarioState *s = &g_ScenarioState;
    // This reads the raw value instead of SettingText, so an empty value is not filtered here and
    // goes to the parser.
    const char *player = RuntimeConfigGet("start.player_track_point");
    if (player != nullptr) {
        int32_t point = 0;
        if (RuntimeParseInt(player, 0, 0, INT32_MAX, &point)) {
            s->playerStartPoint = point;
            s->startsSet = 1;
        } else {
            fprintf(stderr, "zorv-port: invalid start.player_track_point=%s\n", player);
        }
    }
    const char *rivals = SettingText("start.rival_track_points");
    if (rivals != nullptr) {
        int32_t points[kScenarioRivalCount];
        int32_t count = 0;
        if (ScenarioParseRivalPoints(rivals, points, &count)) {
            memcpy(s->rivalStartPoints, points, sizeof points);
            s->rivalStartCount = count;
            // A list of only blanks or commas parses with a count of 0 and does not raise
            // startsSet.
            s->startsSet |= count > 0;
        } else {
            fprintf(stderr, "zorv-port: invalid start.rival_track_points\n");
        }
    }
}

void ScenarioReadSettings(void)
{
    ScenarioState *s = &g_ScenarioState;
    // These sentinels are set before the enabled check, so a disabled scenario still holds "none"
    // and "keep" values.
    s->initialised = 1;
    s->lastScene = -1;
    s->lastFrontendStep = -1;
    s->lastMenuScreen = -1;
    s->playerStartPoint = -1;
    for (int32_t &point : s->rivalStartPoints) {
        point = -1;
    }
    s->mode = 1;
    s->car = kDefaultCar;
    s->transmission = -1;
    s->variant = -1;
    s->exactHeading = -1;
    s->startCamera = -1;
    // When the scenario is disabled, enabled stays 0 and no further settings are read.
    if (!RuntimeConfigEnabled("race.enabled")) {
        return;
    }
    s->enabled = 1;
    s->mode = ReadWordOrBit("race.mode", kModeWords, 1);
    s->series = ReadWordOrBit("race.series", kSeriesWords, 0);
    s->classIndex = ReadRange("race.class", 0, 0, kLastClass);
    // Without a course the grand-prix modes race the class's next round.
    s->course = ReadRange("race.course", -1, 0, kLastCourse);
    // The -1 fallback marks an absent or refused course. The field is then reset to 0 so it always
    // holds a valid course.
    s->courseSet = s->course >= 0;
    s->course = s->courseSet ? s->course : 0;
    s->car = ReadRange("race.car", kDefaultCar, 0, kLastCar);
    // The variant range depends on the car read just before, so these two reads must stay in this
    // order.
    s->variant = ReadRange("race.variant", -1, 0, CarModelVariantCount(s->car) - 1);
    ReadTransmission(s);
    ReadAfterFinish(s);
    // Time attack has no Extra GP, so any series setting is overridden to 0.
    if (s->mode == 0 && s->series != 0) {
        fprintf(stderr, "zorv-port: Extra GP is unavailable in time attack; using Grand Prix\n");
        s->series = 0;
    }
    // ScenarioParseGrid handles a null, empty or "default" value itself, so the raw value is
    // passed.
    ScenarioParseGrid(RuntimeConfigGet("race.grid"));
    ScenarioParseTrackStarts();
    s->freeze = RuntimeConfigEnabled("start.freeze");
    ReadExactStart(s);
    ReadStartCamera(s);
    // Skipping is on by default: an absent or empty setting gives on, while a given value goes
    // through the enabled check.
    s->skipSequences = SettingText("boot.skip_sequences") == nullptr || RuntimeConfigEnabled("boot.skip_sequences");
    s->directBoot = RuntimeConfigEnabled("boot.direct");
    fprintf(stderr, "zorv-port: scenario mode=%s series=%s class=%d course=%d car=%d grid=%s after_finish=%s\n",
            s->mode != 0 ? "grand-prix" : "time-attack", s->series != 0 ? "extra-gp" : "grand-prix",
            (int)s->classIndex, (int)s->course, (int)s->car, s->gridSet ? "custom" : "default",
            kAfterFinishNames[s->afterFinish]);
    fprintf(stderr, "zorv-port: scenario boot=%s skip=%s\n", s->directBoot ? "direct" : "menus",
            s->skipSequences ? "on" : "off");
}
