#include "port/port_main.h"

#include "port/car_catalog.h"
#include "data/host_disc.h"
#include "data/menu_music.h"
#include "data/mod_assets.h"
#include "game/draw/draw_scripts.h"
#include "game/race/race_state.h"
#include "game/save/host_save_storage.h"
#include "game/scene/main_loop.h"
#include "modern/modern.h"
#include "modern/modern_assets.h"
#include "modern/native_importer.h"
#include "port/base/diagnostic_log.h"
#include "port/base/platform_paths.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "port/content_options.h"
#include "port/graphics_overlay.h"
#include "port/input_config.h"
#include "port/timing_control.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/platform/host_events.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/tesk_sys.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kPortFailureSize = 512 + kPlatformPathSize };

// port/usage.txt, embedded at build time.
extern const unsigned char usage_txt[];
extern const uint32_t usage_txt_len;

// Settings that count as given when present at all, even when empty.
static int SettingPresent(const char *key)
{
    return RuntimeConfigGet(key) != nullptr;
}

static int ExitStatus(int succeeded)
{
    return succeeded ? kExitOk : kExitFailed;
}

// The line a failed start ends with. It goes to standard error like every
// other message (the log, once it is open) and is kept, so that the
// terminal, which sees nothing of the log, is told it too.
static char s_failure[kPortFailureSize];

static int PortFail(const char *format, ...) __attribute__((format(printf, 1, 2)));
static int PortFail(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(s_failure, sizeof(s_failure), format, arguments);
    va_end(arguments);
    fprintf(stderr, "%s\n", s_failure);
    return kExitFailed;
}

// Without a window there is no game to play: the run ends here rather than
// drawing into nothing for ever. The renderer and the audio device close
// through their exit handlers.
static void PortVideoStartFailed(const char *reason)
{
    PortFail("zorv-port: cannot start video: %s", reason);
    DiagnosticLogReportFailure(s_failure);
    exit(kExitFailed);
}

// The raw car and track exports run before anything else is opened.
static int RunExportTool(int *status)
{
    if (SettingPresent("tools.car_raw")) {
        const char *source = RuntimeConfigGet("tools.car_raw");
        const char *output = RuntimeConfigGet("tools.car_output");
        int32_t part = RuntimeConfigInt("tools.car_part", 0, 0, 255);
        int32_t rival = RuntimeConfigEnabled("tools.car_rival");
        int32_t bank = RuntimeConfigInt("tools.car_bank", 10, 0, 255);
        *status = ExitStatus(ExportRawCar(source, bank, rival, part, output));
        return 1;
    }
    if (SettingPresent("tools.track_export")) {
        const char *source = RuntimeConfigGet("tools.track_export");
        const char *output = RuntimeConfigGet("tools.track_output");
        int32_t bank = RuntimeConfigInt("tools.track_bank", 88, 88, 198);
        *status = ExitStatus(ExportTrack(source, bank, output));
        return 1;
    }
    return 0;
}

static void PublishVideoSettings(PortConfig *config)
{
    PortConfigDefaults(config);
    PortConfigApplyRuntime(config);
    PortConfigSetActive(config);
    // Every video setting in force, so a player can see what the defaults
    // gave without reading the code.
    fprintf(stderr,
            "zorv-port: renderer=%s scale=%.2f aspect=%d fps=%d draw_distance=%.2f post=%d texture_filter=%d "
            "grading=%d ssao=%d shadows=%d car_lights=%d\n",
            config->modern == 1 ? "modern" : "classic", (double)config->internal_scale, (int)config->aspect,
            (int)config->fps, (double)config->draw_distance, (int)config->post, (int)config->texture_filter,
            (int)config->grading, (int)config->ssao, (int)config->shadows, (int)config->car_lights);
}

static void LoadKeyboardMap(int argc, char **argv, char *path, size_t pathSize)
{
    InputConfig input;
    InputConfigDefaults(&input);
    if (PlatformFindConfigFile(argc > 0 ? argv[0] : nullptr, "zorv-input.cfg", path, pathSize)) {
        InputConfigLoad(&input, path);
    }
    InputConfigApplyRuntime(&input);
    for (int i = 0; i < kPadButtonCount; i++) {
        Tesk_SetKeyboardKey(i, input.keys[i]);
    }
}

// The disc for the start or the archive dump; a failure's own line.
static int OpenDisc(void)
{
    const int found = HostInitDisc();
    if (found == kHostDiscNotGiven) {
        return PortFail("zorv-port: no disc image given; pass --set disc.image=PATH");
    }
    return found == kHostDiscOpened ? kExitOk : PortFail("zorv-port: failed to initialize disc image");
}

static int DumpArchive(const char *target, char *digest)
{
    if (OpenDisc() != kExitOk) {
        return kExitFailed;
    }
    if (!HostDumpArchive(target, digest)) {
        return PortFail("zorv-port: cannot write %s", target);
    }
    fprintf(stderr, "zorv-port: archive written to %s\n", target);
    if (RuntimeConfigEnabled("tools.launcher_report")) {
        // The launcher reads this line; it is lost when standard output is
        // closed or full, and that must not look like success.
        int written = fprintf(stdout, "{\"region\":\"%s\",\"fingerprint\":\"%s\"}\n", HostDiscRegion(), digest);
        if (written < 0 || fflush(stdout) != 0 || ferror(stdout)) {
            return PortFail("zorv-port: cannot write the launcher report");
        }
    }
    return kExitOk;
}

static void ApplyRaceOptions(void)
{
    g_DuelConfigEnabled = RuntimeConfigEnabled("duel.enabled");
    g_DuelEnabled = g_DuelConfigEnabled;
    g_DuelRivalCar = RuntimeConfigInt("duel.rival_slot", 0, 0, 10);
    g_CpuChaseMode = RuntimeConfigInt("cpu_chase.mode", 0, 0, 2);
    g_CpuChaseRivalCar = RuntimeConfigInt("cpu_chase.rival_slot", 0, 0, 10);
    g_CpuChaseNearDistance = RuntimeConfigInt("cpu_chase.near_distance", 8, -999, 999);
    g_CpuChaseFarDistance = RuntimeConfigInt("cpu_chase.far_distance", 50, 1, 1000);
    g_CpuChaseSpeedPercent = RuntimeConfigInt("cpu_chase.speed_percent", 115, 100, 300);
}

// A standard stream the caller closed stays closed to our writes: a
// descriptor that only reads takes its number, so a library that opens a
// file or socket later (SDL does when the gamepads start) cannot land on it
// and receive what the program writes there.
static void HoldClosedStandardStreams(void)
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            int held = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (held >= 0 && held != fd) {
                close(held); // a lower number was free after all
            }
        }
    }
}

// The graphics library's own messages (ResetGraph announces itself on the
// console) go with the other diagnostics: standard output carries only what
// the tool modes report.
static int PrintGraphicsMessage(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int written = vfprintf(stderr, format, arguments);
    va_end(arguments);
    return written;
}

// The start in its order of steps; any failure after the log opened ends
// with PortFail's line.
static int PortRun(int argc, char **argv)
{
    HoldClosedStandardStreams();
    if (!RuntimeConfigInit(argc, argv)) {
        return kExitFailed;
    }
    int status = kExitOk;
    if (RunExportTool(&status)) {
        return status;
    }

    char path[kPlatformPathSize];
    if (!DiagnosticLogOpen(path, sizeof(path))) {
        fprintf(stderr, "zorv-port: could not open diagnostic log: %s\n", DiagnosticLogProblem());
    }
    Tesk_VideoStartFailedCB(PortVideoStartFailed);
    Tesk_SetTitle("Zorv Vekan");
    if (!HostInitStorage()) {
        return PortFail("zorv-port: failed to initialize user save storage: %s", HostStorageProblem());
    }
    Tesk_VideoSetAspectMode(1);

    PortConfig config;
    PublishVideoSettings(&config);
    PadInit(0);
    LoadKeyboardMap(argc, argv, path, sizeof(path));

    const char *executable = argc > 0 ? argv[0] : nullptr;
    const char *dumpTarget = RuntimeConfigGet("tools.dump_archive");
    if (dumpTarget != nullptr && dumpTarget[0] != '\0') {
        return DumpArchive(dumpTarget, path);
    }
    if (OpenDisc() != kExitOk) {
        return kExitFailed;
    }
    if (ModAssetsNeedsSource() && HostDiscFingerprint(path)) {
        ModAssetsSetSource(HostDiscRegion(), path);
    }
    if (RuntimeConfigEnabled("tools.car_catalog")) {
        // The tool describes the catalog a start would use; without one
        // there is nothing to describe.
        char error[kCarCatalogErrorSize];
        if (!CarCatalogLoadProfile(executable, path, sizeof(path), error, sizeof(error))) {
            return PortFail("zorv-port: car catalog tool: %s", error);
        }
        fprintf(stderr, "zorv-port: car catalog=%s\n", path);
        return ModernAssetsCarCatalog() ? kExitOk : PortFail("zorv-port: car catalog tool: cannot write the list");
    }
    if (SettingPresent("tools.car_export")) {
        const char *car = RuntimeConfigGet("tools.car_export");
        if (!ModernAssetsExportCar(car, RuntimeConfigGet("tools.car_output"))) {
            return PortFail("zorv-port: car export tool: cannot export %s", car);
        }
        return kExitOk;
    }

    TimingInit();
    if (!NativeAssetImporterInit() || !ModernInit(&config)) {
        return PortFail("zorv-port: failed to initialize the renderer");
    }
    PortGraphicsOverlayInstall();
    if (!InitNativeGameData()) {
        return PortFail("zorv-port: failed to initialize retail game data");
    }
    ContentOptionsApply();
    ApplyRaceOptions();
    CarCatalogStartUp(executable);
    if (!MenuMusicPrepare()) {
        Tesk_AudioDestroy();
        ModernShutdown();
        return PortFail("zorv-port: failed to initialize menu music");
    }

    GPU_printf = PrintGraphicsMessage;
    MainLoop();

    Tesk_PcmMusicUnload();
    Tesk_AudioDestroy();
    ModernShutdown();
    return kExitOk;
}

// The options the program takes, each with a value after it.
static int TakesValue(const char *argument)
{
    return strcmp(argument, "--set") == 0 || strcmp(argument, "--config") == 0 ||
           strcmp(argument, "--scenario") == 0;
}

// The command line before anything starts: 1 when it asks for help, --help
// or -h as an argument of its own, not the value of an option that takes
// one, as scripts/run tells them apart. *stray is the first argument that
// is none of the program's options, else 0.
static int ReadCommandLine(int argc, char **argv, int *stray)
{
    *stray = 0;
    int help = 0;
    for (int i = 1; argv != nullptr && i < argc && argv[i] != nullptr; i++) {
        if (TakesValue(argv[i])) {
            i++;
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            help = 1;
        } else if (*stray == 0) {
            *stray = i;
        }
    }
    return help;
}

// 1 when an argument is a file, or is named like a disc image the program
// reads: what a player means to play.
static int LooksLikeADisc(const char *argument)
{
    struct stat info;
    if (stat(argument, &info) == 0 && !S_ISDIR(info.st_mode)) {
        return 1;
    }
    const char *dot = strrchr(argument, '.');
    return dot != nullptr && (strcasecmp(dot, ".cue") == 0 || strcasecmp(dot, ".bin") == 0 ||
                              strcasecmp(dot, ".chd") == 0);
}

// prefix (plain) and word as one word the shell reads back: as they are
// when they hold nothing the shell treats specially, else in single quotes.
static void PrintShellWord(FILE *out, const char *prefix, const char *word)
{
    const char *plain = word;
    while (*plain != '\0' && (isalnum((unsigned char)*plain) || strchr("%+,-./:=@_", *plain) != nullptr)) {
        plain++;
    }
    const int quoted = *plain != '\0' || (prefix[0] == '\0' && word[0] == '\0');
    if (quoted) {
        fputc('\'', out);
    }
    fputs(prefix, out);
    for (const char *c = word; *c != '\0'; c++) {
        if (*c == '\'') {
            fputs("'\\''", out);
        } else {
            fputc(*c, out);
        }
    }
    if (quoted) {
        fputc('\'', out);
    }
}

// An argument the program does not take is named, not ignored: a start
// that went on without it would be another start than the one asked for. A
// disc image given bare is told how to give it.
static int RefuseStrayArgument(const char *argument)
{
    fputs("zorv-port: ", stderr);
    if (argument[0] != '-' && LooksLikeADisc(argument)) {
        PrintShellWord(stderr, "", argument);
        fputs(" is no option; to play it, give it as --set ", stderr);
        PrintShellWord(stderr, "disc.image=", argument);
        fputs(" (--help lists the options)\n", stderr);
    } else {
        fputs("unknown argument ", stderr);
        PrintShellWord(stderr, "", argument);
        fputs("; --help lists the options\n", stderr);
    }
    return kExitUsage;
}

int PortMain(int argc, char **argv)
{
    // Before anything starts: no settings read, no log, no window.
    int stray = 0;
    if (ReadCommandLine(argc, argv, &stray)) {
        const size_t written = fwrite(usage_txt, 1, usage_txt_len, stdout);
        return fflush(stdout) == 0 && written == usage_txt_len ? kExitOk : kExitFailed;
    }
    if (stray != 0) {
        return RefuseStrayArgument(argv[stray]);
    }
    s_failure[0] = '\0';
    int status = PortRun(argc, argv);
    if (status != kExitOk) {
        DiagnosticLogReportFailure(s_failure);
    }
    return status;
}
