// The settings overlay's model, free of drawing and of the GPU: pages of
// setting rows over the video settings record and the session options,
// navigation actions, the pointer hit test, the panel geometry in design
// units and the hand-over of changes to the modules that apply them.
#pragma once

#include "port/base/port_config.h"

#include <stdint.h>

// The options the overlay changes live, read from and applied back to the
// input, force-feedback, sound, HUD and chase-camera modules.
struct PortSessionOptions {
    int32_t analogSteering;
    int32_t racingWheel;
    float steeringLinearity;
    int32_t forceFeedback;
    int32_t feedbackStrength; // percent 0..100
    int32_t musicVolume;      // 0..15
    int32_t effectsVolume;    // 0..15
    int32_t hudEdges;         // 1 anchored to the screen edges, 0 centred
    int32_t hudLapTimes;
    int32_t hudTimeLimit;
    float chaseDistance;
    float chaseHeight;
    float chaseLookahead;
};
static_assert(sizeof(PortSessionOptions) == 52, "thirteen 32-bit fields");

struct OverlayModel {
    PortConfig config;          // pending video settings
    PortSessionOptions session; // pending session options
    int32_t open;
    int32_t page;               // 0..3
    int32_t row;                // 0 .. setting count + 1
    int32_t dirty;              // the panel must be repainted
    int32_t videoChanged;
    int32_t sessionChanged;
    uint32_t videoChangedAt;    // SDL ticks in milliseconds
    int32_t quitRequested;
};

struct OverlaySetting {
    const char *label;
    const char *help;
    int32_t valueCount;
    const char *const *valueNames;
    int32_t (*get)(const OverlayModel *model);
    void (*set)(OverlayModel *model, int32_t index);
};

enum OverlayAction {
    kOverlayUp = 1,
    kOverlayDown = 2,
    kOverlayDecrease = 3,
    kOverlayIncrease = 4,
    kOverlayPreviousPage = 5,
    kOverlayNextPage = 6,
    kOverlayActivate = 7,
    kOverlayClose = 8,
};

enum {
    kOverlayPageCount = 4,
    kOverlayDesignWidth = 600,
    kOverlayRowHeight = 46,
    kOverlayValueCentre = 443,
    kOverlayVideoDelayMs = 300,
};

struct OverlayPending {
    int32_t session; // apply the session options
    int32_t video;   // apply the video settings
};

// Scale and placement of the panel in window pixels.
struct OverlayLayout {
    float scale;
    int32_t left, top, width, height;
};

struct OverlayRect {
    int32_t left, top, width, height;
};

void OverlayModelOpen(OverlayModel *model, const PortConfig *config, const PortSessionOptions *session);
void OverlayModelClose(OverlayModel *model);
void OverlayModelSelect(OverlayModel *model, int32_t row);
void OverlayModelSwitchPage(OverlayModel *model, int32_t page);
void OverlayModelDo(OverlayModel *model, int32_t action, uint32_t now);
// click 0 hovers, 1 is a left click; x and y in design units.
void OverlayModelPointer(OverlayModel *model, int32_t click, uint32_t now, float x, float y);
OverlayPending OverlayModelTakePending(OverlayModel *model, uint32_t now);
void OverlayModelAdopt(OverlayModel *model, const PortConfig *config);
int32_t OverlayModelTakeQuit(OverlayModel *model);
int32_t OverlayModelSettingCount(const OverlayModel *model);
int32_t OverlayModelRowCount(const OverlayModel *model);

const char *OverlayPageName(int32_t page);
const OverlaySetting *OverlayPageSettings(int32_t page, int32_t *count);
// Help text of a row of a page with `settingCount` setting rows.
const char *OverlayRowHelp(const OverlaySetting *settings, int32_t settingCount, int32_t row);

int32_t OverlayDesignHeight(int32_t rows);
void OverlayComputeLayout(int32_t rows, int32_t width, int32_t height, OverlayLayout *layout);
int32_t OverlayRowTop(int32_t settingCount, int32_t row);
OverlayRect OverlayTabRect(int32_t tab);
int32_t OverlayValueCentre(void);

// The live options from their modules, and back to them.
void PortSessionOptionsRead(PortSessionOptions *out);
void PortSessionOptionsApply(const PortSessionOptions *options);
