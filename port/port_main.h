// The program's start-up sequence, its tool modes and its shutdown.
#pragma once

int PortMain(int argc, char **argv);
