// Host input events and the pad frames they become.
#pragma once

// Binds keyboard slot index (0..15, a bit of the button word) to the key
// SDL names name: 1, or 0 (the binding stays) for a bad index or name.
int Tesk_SetKeyboardKey(int index, const char *name);
// Off: every pad frame reports no button pressed.
void Tesk_SetHostInputEnabled(int on);
// Drains SDL's event queue; does not return once a quit was requested.
void PollEvents(void);
