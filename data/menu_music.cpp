#include "data/menu_music.h"

// Stand-in until the menu music render lands: the game runs without it.
int MenuMusicPrepare(void)
{
    return 1;
}
