// Declarations shared by the port shell's own files only.
#pragma once

void PortExitTestResetForTests(void);
