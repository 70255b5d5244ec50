// The pad tests start SDL's gamepads, and with them a D-Bus connection whose
// library keeps an allocation until the process ends; its name is kept out
// of the leak reports.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
