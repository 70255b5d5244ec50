#include "game/camera/game_camera.h"

GameCamera g_Camera;
