// Host input events and the pad frames they become.
#pragma once

int Tesk_SetKeyboardKey(int index, const char *name);
