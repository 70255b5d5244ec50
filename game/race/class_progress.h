// Class progression, the prize screens and the closing still.
#pragma once

// The full-screen 320 x 240 still held in video memory (texture pages 6 and
// 7), into entry 0 of ordering table 0.
void DrawEndingStill(void);
