// The menu music, rendered from the disc's sequences and cached.
#pragma once

int MenuMusicPrepare(void);
