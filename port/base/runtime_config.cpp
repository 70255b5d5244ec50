/*
 * Keeps a fixed table of up to 192 dotted-key text settings in process-wide state and fills it at
 * start-up from a settings file, then an optional scenario file, then "--set" arguments. A key
 * that repeats in a later source replaces the earlier value in its existing slot, so the last
 * source wins. The environment is never copied into the table; it is consulted at lookup time.
 * RuntimeConfigGet tries the table first and falls back to the environment, while
 * RuntimeConfigGetForced lets the environment win. RuntimeConfigInit empties the table before
 * loading, so a second call starts over.
 */
#include "port/base/runtime_config.h"

#include "port/base/platform_paths.h"
#include "port/base/runtime_parse.h"
#include "tesk/src/platform/plat_unix.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// kIniKeyBuildSize holds a section, a dot and a name; the length is checked against
// kRuntimeConfigKeySize before copying, so it never fills. kEnvironmentKeyLimit 181, plus the
// 10-character "ZORV_PORT_" prefix and a NUL, gives exactly kEnvironmentNameSize 192.
enum {
    kIniLineSize = 1400,
    kIniSectionSize = 64,
    kIniKeyBuildSize = 128,
    kSetArgumentLimit = 1200,
    kEnvironmentNameSize = 192,
    kEnvironmentKeyLimit = 181,
    kDefaultConfigPathSize = 1024,
};

// Entries 0..s_valueCount-1 are in use. Only Store adds to the table, and it overwrites a matching
// key instead of appending, so keys stay unique.
static RuntimeConfigEntry s_values[kRuntimeConfigCapacity];
static int32_t s_valueCount;

// Fixed variable names, searched before the derived name. For example, "capture.directory" first
// reads ZORV_PORT_SMOKE_CAPTURE_DIR, where the derived name would be ZORV_PORT_CAPTURE_DIRECTORY.
const EnvironmentAlias kEnvironmentAliases[kRuntimeConfigAliasCount] = {
    {"capture.all_phases", "ZORV_PORT_SMOKE_CAPTURE_ALL_PHASES"},
    {"capture.directory", "ZORV_PORT_SMOKE_CAPTURE_DIR"},
    {"capture.scene", "ZORV_PORT_SMOKE_CAPTURE_SCENE"},
    {"capture.timer_max", "ZORV_PORT_SMOKE_CAPTURE_TIMER_MAX"},
    {"capture.timer_min", "ZORV_PORT_SMOKE_CAPTURE_TIMER_MIN"},
    {"capture.timer_stride", "ZORV_PORT_SMOKE_CAPTURE_TIMER_STRIDE"},
    {"capture.visible_cells", "ZORV_PORT_SMOKE_VISIBLE_CELLS"},
    {"checks.complete_save_load", "ZORV_PORT_SMOKE_COMPLETE_SAVE_LOAD"},
    {"checks.save_roundtrip", "ZORV_PORT_SMOKE_SAVE_ROUNDTRIP"},
    {"diagnostics.fmv_trace", "ZORV_PORT_FMV_TRACE"},
    {"diagnostics.marker_capture", "ZORV_PORT_MARKER_CAPTURE"},
    {"diagnostics.marker_every", "ZORV_PORT_MARKER_EVERY"},
    {"diagnostics.sky_trace", "ZORV_PORT_SKY_TRACE"},
    {"diagnostics.sky_only", "ZORV_PORT_SKY_ONLY"},
    {"diagnostics.marker_frame", "ZORV_PORT_MARKER_FRAME"},
    {"diagnostics.modern_asset_trace", "ZORV_PORT_MODERN_ASSET_TRACE"},
    {"diagnostics.input.debug", "ZORV_PORT_INPUT_DEBUG"},
    {"diagnostics.log", "ZORV_PORT_LOG_PATH"},
    {"diagnostics.modern_dump", "ZORV_PORT_MODERN_DUMP"},
    {"diagnostics.modern_dump_every", "ZORV_PORT_MODERN_DUMP_EVERY"},
    {"diagnostics.modern_dump_frame", "ZORV_PORT_MODERN_DUMP_FRAME"},
    {"diagnostics.modern_dump_scene", "ZORV_PORT_MODERN_DUMP_SCENE"},
    {"diagnostics.scene_trace", "ZORV_PORT_SCENE_TRACE"},
    {"diagnostics.scene_trace_verbose", "ZORV_PORT_SCENE_TRACE_VERBOSE"},
    {"diagnostics.test_log", "ZORV_PORT_TEST_LOG"},
    {"disc.choose", "ZORV_PORT_CHOOSE_DISC"},
    {"hooks.auto_confirm_frame", "ZORV_PORT_SMOKE_AUTO_CONFIRM_FRAME"},
    {"hooks.finish_frame", "ZORV_PORT_SMOKE_FINISH_FRAME"},
    {"hooks.menu_sweep", "ZORV_PORT_SMOKE_MENU_SWEEP"},
    {"hooks.mirror_track", "ZORV_PORT_SMOKE_MIRROR_TRACK"},
    {"hooks.option_sweep", "ZORV_PORT_SMOKE_OPTION_SWEEP"},
    {"hooks.play_fmv", "ZORV_PORT_SMOKE_PLAY_FMV"},
    {"hooks.retire", "ZORV_PORT_SMOKE_RETIRE"},
    {"input.disable_host", "ZORV_PORT_DISABLE_HOST_INPUT"},
    {"input.raw_script", "ZORV_PORT_RAW_INPUT_SCRIPT"},
    {"input.state_script", "ZORV_PORT_STATE_INPUT_SCRIPT"},
    {"modern.mirror_distance", "ZORV_PORT_MIRROR_DISTANCE"},
    {"race.car", "ZORV_PORT_SCENARIO_CAR"},
    {"race.class", "ZORV_PORT_SCENARIO_CLASS"},
    {"race.course", "ZORV_PORT_SCENARIO_COURSE"},
    {"race.mode", "ZORV_PORT_SCENARIO_MODE"},
    {"race.series", "ZORV_PORT_SCENARIO_SERIES"},
    {"race.enabled", "ZORV_PORT_SCENARIO"},
    {"race.grid", "ZORV_PORT_SCENARIO_GRID"},
    {"report.audio_metrics", "ZORV_PORT_SMOKE_AUDIO_METRICS"},
    {"report.camera_state", "ZORV_PORT_SMOKE_CAMERA_STATE"},
    {"report.initial_state", "ZORV_PORT_SMOKE_INITIAL_STATE"},
    {"report.window_size", "ZORV_PORT_SMOKE_WINDOW_SIZE"},
    {"run.frames", "ZORV_PORT_SMOKE_FRAMES"},
    {"runtime.test_mode", "ZORV_PORT_TEST_MODE"},
    {"stop.scene", "ZORV_PORT_SMOKE_STOP_SCENE"},
    {"stop.timer", "ZORV_PORT_SMOKE_STOP_SCENE_TIMER"},
    {"trace.spu", "ZORV_PORT_SPU_TRACE"},
    {"video.modern", "ZORV_PORT_MODERN"},
};

void RuntimeConfigReset(void)
{
    // Clearing the whole array as well as the count leaves no old key or value behind in unused
    // slots.
    memset(s_values, 0, sizeof(s_values));
    s_valueCount = 0;
}

// Cuts white space at both ends of [*begin, *end).
static void TrimSpan(const char **begin, const char **end)
{
    // The begin side is trimmed first, so an all-space span ends with begin == end.
    while (*begin < *end && RuntimeIsSpace(**begin)) {
        (*begin)++;
    }
    while (*end > *begin && RuntimeIsSpace((*end)[-1])) {
        (*end)--;
    }
}

// 1 when [begin, end) holds more than white space.
static int SpanHasText(const char *begin, const char *end)
{
    TrimSpan(&begin, &end);
    return begin != end;
}

// Copies [begin, end) with a NUL into out; 0 when it does not fit.
static int CopySpan(char *out, size_t size, const char *begin, const char *end)
{
    size_t length = (size_t)(end - begin);
    // The length must be strictly less than size to leave room for the NUL. With size 64, a
    // 63-character span fits and a 64-character span is refused.
    if (length >= size) {
        return 0;
    }
    memcpy(out, begin, length);
    out[length] = '\0';
    return 1;
}

// Adds or replaces one setting and returns 1. It returns 0 for a null or empty key, a key of 96 or
// more characters, a value of 1,024 or more characters, or a new key when all 192 slots are taken.
int Store(const char *key, const char *value)
{
    if (key == nullptr || value == nullptr || key[0] == '\0') {
        return 0;
    }
    size_t keyLength = strlen(key);
    size_t valueLength = strlen(value);
    if (keyLength >= kRuntimeConfigKeySize || valueLength >= kRuntimeConfigValueSize) {
        return 0;
    }
    // Replacing an existing key is checked before the capacity test, so a full table still accepts
    // new values for keys it already holds.
    for (int32_t i = 0; i < s_valueCount; i++) {
        if (strcmp(s_values[i].key, key) == 0) {
            memcpy(s_values[i].value, value, valueLength + 1);
            return 1;
        }
    }
    if (s_valueCount >= kRuntimeConfigCapacity) {
        return 0;
    }
    RuntimeConfigEntry *entry = &s_values[s_valueCount++];
    memcpy(entry->key, key, keyLength + 1);
    memcpy(entry->value, value, valueLength + 1);
    return 1;
}

// Stores one "key = value" line of an INI file under the current section;
// 1 when stored.
static int LoadIniSetting(const char *path, int line, const char *section, const char *begin,
                           const char *equals, const char *end)
{
    // Builds the stored key as "section.name". For example, "car = 3" under "[race]" stores
    // "race.car" = "3". Both sides are trimmed, which also drops the line's newline, and a value
    // with no text is allowed.
    const char *keyBegin = begin;
    const char *keyEnd = equals;
    const char *valueBegin = equals + 1;
    const char *valueEnd = end;
    TrimSpan(&keyBegin, &keyEnd);
    TrimSpan(&valueBegin, &valueEnd);

    char key[kIniKeyBuildSize];
    char value[kRuntimeConfigValueSize];
    size_t sectionLength = strlen(section);
    size_t nameLength = (size_t)(keyEnd - keyBegin);
    // The extra 1 counts the dot. The total must stay below 96 so that Store accepts it, and it
    // then always fits the 128-byte build buffer.
    size_t keyLength = sectionLength > 0 ? sectionLength + 1 + nameLength : nameLength;
    int ok = nameLength > 0 && keyLength < kRuntimeConfigKeySize &&
             CopySpan(value, sizeof(value), valueBegin, valueEnd);
    if (ok) {
        if (sectionLength > 0) {
            memcpy(key, section, sectionLength);
            key[sectionLength] = '.';
            memcpy(key + sectionLength + 1, keyBegin, nameLength);
        } else {
            memcpy(key, keyBegin, nameLength);
        }
        key[keyLength] = '\0';
        ok = Store(key, value);
    }
    // An empty name, an over-long key or value, and a full table all get the same message.
    if (!ok) {
        fprintf(stderr, "zorv-port: %s:%d: setting is too long or capacity is exhausted\n", path, line);
    }
    return ok;
}

// Opens a settings file for reading; anything but a regular file (a folder,
// a FIFO that would block start-up, a device) counts as unopenable.
static FILE *OpenIniFile(const char *path)
{
    int fd = path != nullptr ? Tesk_OpenRegularFile(path, O_RDONLY) : -1;
    if (fd < 0) {
        return nullptr;
    }
    FILE *file = fdopen(fd, "r");
    // The descriptor is closed here only when fdopen fails. On success, the later fclose closes
    // it.
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

// Returns the number of settings stored, or -1 when the file cannot be opened. Malformed lines are
// reported and skipped but do not count as failure. "#" and ";" only start a comment at the start
// of a line, so "a = 1 # x" stores "1 # x".
int LoadIni(const char *path)
{
    FILE *file = OpenIniFile(path);
    if (file == nullptr) {
        fprintf(stderr, "zorv-port: cannot open configuration %s\n", path != nullptr ? path : "");
        return -1;
    }
    char buffer[kIniLineSize];
    // Settings before the first header get no section prefix. A header stays in force until the
    // next one.
    char section[kIniSectionSize] = "";
    int stored = 0;
    int line = 0;
    while (fgets(buffer, sizeof(buffer), file) != nullptr) {
        line++;
        size_t length = strlen(buffer);
        // fgets reads at most 1,399 characters. A 1,398-character line plus its newline fits, but
        // a 1,399-character line leaves its newline unread. That newline is then read here, and
        // the line is dropped as too long.
        if (length > 0 && buffer[length - 1] != '\n' && !feof(file)) {
            // A full buffer is a whole line only when the file ends right
            // after it.
            int c = fgetc(file);
            if (c != EOF) {
                while (c != EOF && c != '\n') {
                    c = fgetc(file);
                }
                fprintf(stderr, "zorv-port: %s:%d: line too long\n", path, line);
                continue;
            }
        }
        const char *begin = buffer;
        const char *end = buffer + length;
        TrimSpan(&begin, &end);
        if (begin == end || *begin == '#' || *begin == ';') {
            continue;
        }
        // A header is a line starting with "[" that holds a "]". Text after "]" is ignored, so
        // "[race] x" selects "race". A "[" line with no "]" falls through to key=value parsing.
        const char *close = begin[0] == '[' ? (const char *)memchr(begin, ']', (size_t)(end - begin)) : nullptr;
        if (close != nullptr) {
            const char *nameBegin = begin + 1;
            const char *nameEnd = close;
            TrimSpan(&nameBegin, &nameEnd);
            if (!CopySpan(section, sizeof(section), nameBegin, nameEnd)) {
                fprintf(stderr, "zorv-port: %s:%d: section name too long\n", path, line);
                // Clearing the section makes the following settings unprefixed instead of filing
                // them under the previous section.
                section[0] = '\0';
            }
            continue;
        }
        // A line needs a key before its "=": "=value" is no setting at all,
        // not a setting that failed to fit.
        const char *equals = (const char *)memchr(begin, '=', (size_t)(end - begin));
        if (equals == nullptr || !SpanHasText(begin, equals)) {
            fprintf(stderr, "zorv-port: %s:%d: expected key=value\n", path, line);
            continue;
        }
        // Adds only the lines that were actually stored.
        stored += LoadIniSetting(path, line, section, begin, equals, end);
    }
    fclose(file);
    return stored;
}

// For an aliased key, the alias variable is returned when it is set. Otherwise, and for every
// unaliased key, the key is upper-cased with dots turned to underscores after "ZORV_PORT_", so
// "video.fps" reads ZORV_PORT_VIDEO_FPS.
const char *EnvironmentValue(const char *key)
{
    if (key == nullptr || key[0] == '\0') {
        return nullptr;
    }
    for (const EnvironmentAlias &alias : kEnvironmentAliases) {
        if (strcmp(alias.key, key) == 0) {
            const char *value = getenv(alias.variable);
            if (value != nullptr) {
                return value;
            }
            // Only the first matching alias is consulted. An unset alias falls through to the
            // derived name.
            break;
        }
    }
    size_t length = strlen(key);
    // Keys over 181 characters would overflow the 192-byte name, so they get no derived lookup.
    // Characters other than dots and lower-case letters are copied unchanged.
    if (length > kEnvironmentKeyLimit) {
        return nullptr;
    }
    char name[kEnvironmentNameSize] = "ZORV_PORT_";
    size_t prefix = strlen(name);
    for (size_t i = 0; i < length; i++) {
        char c = key[i];
        name[prefix + i] = c == '.' ? '_' : (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    }
    name[prefix + length] = '\0';
    return getenv(name);
}

static const char *StoreValue(const char *key)
{
    // Scans from the newest slot. With unique keys, at most one entry matches.
    for (int32_t i = s_valueCount - 1; i >= 0; i--) {
        if (strcmp(s_values[i].key, key) == 0) {
            return s_values[i].value;
        }
    }
    return nullptr;
}

const char *RuntimeConfigGet(const char *key)
{
    if (key == nullptr || key[0] == '\0') {
        return nullptr;
    }
    const char *value = StoreValue(key);
    // A stored value from a file or "--set" beats the environment here. RuntimeConfigGetForced
    // below uses the opposite order.
    return value != nullptr ? value : EnvironmentValue(key);
}

const char *RuntimeConfigGetForced(const char *key)
{
    if (key == nullptr || key[0] == '\0') {
        return nullptr;
    }
    const char *value = EnvironmentValue(key);
    return value != nullptr ? value : StoreValue(key);
}

int32_t RuntimeConfigInt(const char *key, int32_t fallback, int32_t min, int32_t max)
{
    int32_t value = 0;
    // Base 0 lets strtol accept hex and octal, so "0x10" reads 16 and "010" reads 8. A missing,
    // malformed or out-of-range value returns fallback, which itself is not checked against min
    // and max.
    return RuntimeParseInt(RuntimeConfigGet(key), 0, min, max, &value) ? value : fallback;
}

int RuntimeConfigEnabled(const char *key)
{
    // An unset key is off. Any set value is on unless it matches "0", "false", "off" or "no"
    // ignoring case. There is no trimming, so " no" counts as on.
    const char *value = RuntimeConfigGet(key);
    if (value == nullptr) {
        return 0;
    }
    size_t length = strlen(value);
    // No off word exceeds 15 characters, so a longer value is on at once, and this also keeps the
    // copy within the 16-byte buffer.
    if (length > 15) {
        return 1;
    }
    char lower[16];
    // The loop runs to length inclusive so that the NUL is copied too.
    for (size_t i = 0; i <= length; i++) {
        char c = value[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
    }
    static const char *const kOffWords[] = {"0", "false", "off", "no"};
    for (const char *word : kOffWords) {
        if (strcmp(lower, word) == 0) {
            return 0;
        }
    }
    return 1;
}

// Handles one "--set key=value" argument; 1 when stored.
static int StoreSetOption(const char *argument)
{
    size_t length = strlen(argument);
    // The whole argument, key and value together, must be under 1,200 characters.
    if (length >= kSetArgumentLimit) {
        fprintf(stderr, "zorv-port: --set value is too long\n");
        return 0;
    }
    const char *equals = strchr(argument, '=');
    // Rejects arguments with no "=" and those with nothing but white space before it, such as
    // "=x".
    if (equals == nullptr || !SpanHasText(argument, equals)) {
        fprintf(stderr, "zorv-port: --set expects key=value\n");
        return 0;
    }
    const char *keyBegin = argument;
    const char *keyEnd = equals;
    const char *valueBegin = equals + 1;
    const char *valueEnd = argument + length;
    TrimSpan(&keyBegin, &keyEnd);
    TrimSpan(&valueBegin, &valueEnd);
    char key[kRuntimeConfigKeySize];
    char value[kRuntimeConfigValueSize];
    if (keyBegin == keyEnd || !CopySpan(key, sizeof(key), keyBegin, keyEnd) ||
        !CopySpan(value, sizeof(value), valueBegin, valueEnd)) {
        fprintf(stderr, "zorv-port: --set key or value is too long\n");
        return 0;
    }
    if (!Store(key, value)) {
        fprintf(stderr, "zorv-port: --set %s: settings capacity is exhausted\n", key);
        return 0;
    }
    return 1;
}

// Returns 1 when everything loaded. It returns 0 for malformed argv, an option missing its value,
// an explicit config or scenario file that cannot be opened, or a rejected "--set". On every path,
// the table keeps whatever was stored before the failure.
int RuntimeConfigInit(int argc, char **argv)
{
    RuntimeConfigReset();
    if (argc < 0 || (argc > 0 && argv == nullptr)) {
        return 0;
    }
    for (int i = 0; i < argc; i++) {
        if (argv[i] == nullptr) {
            return 0;
        }
    }

    int result = 1;
    const char *configPath = nullptr;
    const char *scenarioPath = nullptr;
    int configGiven = 0;
    int scenarioGiven = 0;
    // The first pass only collects paths, so files load before any "--set" whatever their order on
    // the command line. A repeated option keeps its last path.
    for (int i = 1; argc >= 2 && i < argc; i++) {
        int isConfig = strcmp(argv[i], "--config") == 0;
        int isScenario = strcmp(argv[i], "--scenario") == 0;
        if (!isConfig && !isScenario) {
            continue;
        }
        if (i + 1 >= argc) {
            fprintf(stderr, "zorv-port: %s requires a path\n", argv[i]);
            result = 0;
            continue;
        }
        if (isConfig) {
            configPath = argv[++i];
            configGiven = 1;
        } else {
            scenarioPath = argv[++i];
            scenarioGiven = 1;
        }
    }
    // Environment paths are used only when the matching option is absent.
    if (!configGiven) {
        configPath = getenv("ZORV_CONFIG");
    }
    if (!scenarioGiven) {
        scenarioPath = getenv("ZORV_TEST_SCENARIO");
    }

    // An explicit path that cannot be opened is an error. The default file found beside the
    // program is optional, so a failure to load it is ignored.
    if (configPath != nullptr && configPath[0] != '\0') {
        if (LoadIni(configPath) < 0) {
            result = 0;
        }
    } else {
        char path[kDefaultConfigPathSize];
        if (PlatformFindConfigFile(argc > 0 ? argv[0] : nullptr, "zorv-port.ini", path, sizeof(path))) {
            LoadIni(path);
        }
    }

    if (scenarioPath != nullptr && scenarioPath[0] != '\0') {
        if (LoadIni(scenarioPath) < 0) {
            result = 0;
        }
        // Stored after the scenario file, so this overrides any race.enabled inside it. It is set
        // even when that file failed to open, and a later "--set race.enabled=..." can still
        // change it.
        if (!Store("race.enabled", "true")) {
            fprintf(stderr, "zorv-port: %s: setting is too long or capacity is exhausted\n", scenarioPath);
            result = 0;
        }
    }

    for (int i = 1; argc >= 2 && i < argc; i++) {
        if (strcmp(argv[i], "--set") != 0) {
            continue;
        }
        if (i + 1 >= argc) {
            fprintf(stderr, "zorv-port: --set requires key=value\n");
            // A trailing "--set" with no argument stops at once. "--set" arguments that came
            // before it stay stored.
            return 0;
        }
        if (!StoreSetOption(argv[++i])) {
            result = 0;
        }
    }
    return result;
}
