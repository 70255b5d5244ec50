// The game's per-frame pad state.
#pragma once

void UpdatePadState(void);
