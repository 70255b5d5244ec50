/*
 * Records, for tests to inspect, what the 3D drawers hand to the capture hooks, using two globals.
 * Each model or terrain begin appends a scope. CaptureFace3D adds faces to the newest scope while
 * it is open, and CaptureSubmitEnd closes it. A face that arrives with no open scope only
 * increments the stray counter. ClearRecordedCapture empties both globals between tests.
 */
#include "tests/game/recording_capture.h"

#include <string.h>

namespace zvtest {

std::vector<RecordedScope> g_RecordedScopes;
int32_t g_RecordedStrayFaces = 0;

void ClearRecordedCapture(void)
{
    g_RecordedScopes.clear();
    g_RecordedStrayFaces = 0;
}

// Only the newest scope can take faces. Once it is closed, faces go stray until another begin
// pushes a new scope, however many older scopes remain.
static RecordedScope *OpenScope(void)
{
    if (g_RecordedScopes.empty() || g_RecordedScopes.back().closed) {
        return nullptr;
    }
    return &g_RecordedScopes.back();
}

} // namespace zvtest

void CaptureModelBegin(int32_t mode, int32_t modelId, int32_t courseFlag)
{
    // The scope opens with empty faces and zeroed matrices, which the loops below fill from the
    // geometry unit's current registers.
    zvtest::RecordedScope scope{mode, modelId, courseFlag, false, {}, {}, {}, {}};
    // Control registers 0..4 hold the rotation two elements a word, low half
    // first; 5..7 the translation; 16..20 the colour matrix as 0..4 do.
    for (int32_t i = 0; i < 9; i++) {
        // i / 2 pairs the elements two to a word, so i = 8 reads the low half of register 4 on its
        // own.
        const uint32_t word = (uint32_t)Tesk_GteCtrlRead(i / 2);
        scope.rotation[i] = (int16_t)(uint16_t)(i % 2 == 0 ? word : word >> 16);
        const uint32_t colour = (uint32_t)Tesk_GteCtrlRead(kGteCtrlColor + i / 2);
        scope.colour[i] = (int16_t)(uint16_t)(i % 2 == 0 ? colour : colour >> 16);
    }
    for (int32_t i = 0; i < 3; i++) {
        scope.translation[i] = Tesk_GteCtrlRead(5 + i);
    }
    zvtest::g_RecordedScopes.push_back(scope);
}

void CaptureTerrainBegin(const void *, int32_t count)
{
    // Terrain scopes use mode 2 and keep the count as the id. The data pointer is not stored, and
    // the rotation, translation and colour stay zero.
    zvtest::g_RecordedScopes.push_back({2, count, 0, false, {}, {}, {}, {}});
}

void CaptureFace3D(const CaptureFaceInput *face)
{
    zvtest::RecordedScope *scope = zvtest::OpenScope();
    if (scope == nullptr || face == nullptr) {
        zvtest::g_RecordedStrayFaces++;
        return;
    }
    zvtest::RecordedFace recorded{};
    recorded.input = *face;
    // Vertex slots whose pointer is null are left zeroed, since recorded was value-initialised.
    for (int32_t k = 0; k < 4; k++) {
        if (face->vertices[k] != nullptr) {
            recorded.vertices[k] = *face->vertices[k];
        }
    }
    if (face->projected != nullptr) {
        memcpy(recorded.projected, face->projected, sizeof(recorded.projected));
    }
    recorded.hasUv = face->uv != nullptr;
    if (face->uv != nullptr) {
        memcpy(recorded.uv, face->uv, sizeof(recorded.uv));
    }
    if (face->colours != nullptr) {
        memcpy(recorded.colours, face->colours, face->colourCount == 4 ? 16 : 3);
    }
    scope->faces.push_back(recorded);
}

void CaptureSubmitEnd(void)
{
    zvtest::RecordedScope *scope = zvtest::OpenScope();
    if (scope != nullptr) {
        // A second end with no begin in between finds the scope already closed and does nothing.
        scope->closed = true;
    }
}
