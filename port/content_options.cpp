/*
 * Reads two settings and, for each one that says japanese, overwrites a front-end text table.
 * Every native car name is passed through the Japanese name lookup, and the prologue table is
 * replaced whole. A value other than the two words falls back to the international tables, with a
 * message on standard error.
 */
#include "port/content_options.h"

#include "port/base/runtime_config.h"
#include "port/content_local.h"

#include <stdio.h>
#include <string.h>

static const char kContentInternational[] = "international";
static const char kContentJapanese[] = "japanese";

enum ContentChoice {
    kContentChoiceInternational,
    kContentChoiceJapanese,
};

// Absent, empty and "international" keep the tables; the words are matched
// exactly. A value that is neither is reported with `badMessage`.
static ContentChoice ContentReadChoice(const char *key, const char *badMessage)
{
    const char *value = RuntimeConfigGet(key);
    if (value == nullptr || value[0] == '\0' || strcmp(value, kContentInternational) == 0) {
        return kContentChoiceInternational;
    }
    if (strcmp(value, kContentJapanese) == 0) {
        return kContentChoiceJapanese;
    }
    fputs(badMessage, stderr);
    return kContentChoiceInternational;
}

const char *ContentCarNameForStyle(int32_t car, const char *name, const char *style)
{
    // Only the exact lowercase word selects the lookup; a null or any other style leaves name as
    // given.
    if (style == nullptr || strcmp(style, kContentJapanese) != 0) {
        return name;
    }
    // A car missing from the five-entry table keeps its name; the first entry with a matching car
    // wins.
    for (const ContentCarName &entry : kContentJapaneseCarNames) {
        if (entry.car == car) {
            return entry.name;
        }
    }
    return name;
}

static void ContentApplyCarNames(void)
{
    ContentChoice choice = ContentReadChoice(
        "content.car_names", "zorv-port: content.car_names must be international or japanese; using international\n");
    if (choice != kContentChoiceJapanese) {
        return;
    }
    for (int32_t car = 0; car < kNativeCarCount; car++) {
        g_NativeCarNames[car] = ContentCarNameForStyle(car, g_NativeCarNames[car], kContentJapanese);
    }
    fputs("zorv-port: using Japanese-release car names\n", stderr);
}

static void ContentApplyPrologue(void)
{
    ContentChoice choice = ContentReadChoice(
        "content.prologue", "zorv-port: content.prologue must be international or japanese; using international\n");
    if (choice != kContentChoiceJapanese) {
        return;
    }
    // Every row is copied and the count is set to the full capacity, so the whole table is
    // replaced, whatever count the game had.
    memcpy(g_PrologueLines, kContentJapanesePrologue, sizeof(g_PrologueLines));
    g_PrologueLineCount = kPrologueLineCapacity;
    fputs("zorv-port: using the extended Japanese-release prologue text\n", stderr);
}

void ContentOptionsApply(void)
{
    ContentApplyCarNames();
    ContentApplyPrologue();
}

void ContentOptionsResetForTests(void)
{
    // Only the camera and HUD caches are cleared; the text tables already rewritten by
    // ContentOptionsApply stay as they are.
    ChaseCameraForgetOptions();
    HudForgetOptions();
}
