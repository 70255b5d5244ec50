// Redirects standard error into the diagnostic log file.
#pragma once

#include <stddef.h>

int DiagnosticLogOpen(char *path, size_t size);
