/*
 * Passes the command line to PortMain and returns its status as the exit code.
 */
#include "port/port_main.h"

int main(int argc, char **argv)
{
    return PortMain(argc, argv);
}
