// Redirects standard error into the diagnostic log file.
#pragma once

#include <stddef.h>

// 1 when standard error now goes to the log (path holds where); a log
// that grew past 16 MiB is first moved aside to "<log>.1". 0 leaves standard
// error as it was, and DiagnosticLogProblem says which folder or file failed
// and why.
int DiagnosticLogOpen(char *path, size_t size);
const char *DiagnosticLogProblem(void);

// For a run that ends in failure after the log took standard error: writes
// line (the failure's own message, may be null) and "zorv-port: see <log>"
// to the terminal's standard error, once. Does nothing when the log never
// took standard error.
void DiagnosticLogReportFailure(const char *line);
