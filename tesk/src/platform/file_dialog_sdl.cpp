/*
 * Wraps SDL's asynchronous open-file dialog in a blocking call. Tesk_ShowOpenFileDialog checks its
 * buffers, starts the video subsystem, copies up to eight filters and passes a FileDialogState on
 * its own stack to the completion callback. It then pumps events every 10 ms until the callback
 * sets done, and reads the outcome from the state and the out buffer.
 */
#include "tesk/src/platform/file_dialog.h"

#include <SDL3/SDL.h>

#include <stdio.h>
#include <string.h>

enum { kFileDialogMaxFilters = 8, kFileDialogPollMs = 10 };

struct FileDialogState {
    char *out;
    size_t size;
    char *error;
    size_t errorSize;
    int failed;
    SDL_AtomicInt done; // set last; the waiting thread reads the rest after it
};

// May run on another thread: writes only the state, then the done flag.
static void SDLCALL file_dialog_complete(void *user, const char *const *files, int filter)
{
    (void)filter;
    FileDialogState *state = (FileDialogState *)user;
    if (files == nullptr) {
        state->failed = 1;
        snprintf(state->error, state->errorSize, "%s", SDL_GetError());
    } else if (files[0] != nullptr && strlen(files[0]) < state->size) {
        memcpy(state->out, files[0], strlen(files[0]) + 1);
    }
    SDL_SetAtomicInt(&state->done, 1);
}

int Tesk_ShowOpenFileDialog(const TeskFileFilter *filters, int count, char *out, size_t size, char *error,
                            size_t errorSize)
{
    // The count is capped because the SDL filter array below is a fixed-size stack array of
    // kFileDialogMaxFilters entries.
    if (out == nullptr || size == 0 || error == nullptr || errorSize == 0 || count < 0 ||
        count > kFileDialogMaxFilters) {
        return kTeskFileDialogFailed;
    }
    out[0] = '\0';
    error[0] = '\0';
    if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) {
        snprintf(error, errorSize, "%s", SDL_GetError());
        return kTeskFileDialogNoVideo;
    }
    SDL_DialogFileFilter sdlFilters[kFileDialogMaxFilters];
    for (int i = 0; i < count; i++) {
        sdlFilters[i].name = filters[i].name;
        sdlFilters[i].pattern = filters[i].pattern;
    }
    // state lives in this stack frame, so the function waits below until the callback has set done
    // before it returns.
    FileDialogState state = {out, size, error, errorSize, 0, {0}};
    SDL_ShowOpenFileDialog(file_dialog_complete, &state, nullptr, sdlFilters, count, nullptr, false);
    while (SDL_GetAtomicInt(&state.done) == 0) {
        SDL_PumpEvents();
        SDL_Delay(kFileDialogPollMs);
    }
    if (state.failed) {
        return kTeskFileDialogFailed;
    }
    return out[0] != '\0' ? kTeskFileDialogChosen : kTeskFileDialogCancelled;
}
