// Redirects standard error into the diagnostic log file.
#pragma once

#include <stddef.h>

// 1 when standard error now goes to the log (path holds where); a log
// that grew past 16 MiB is first moved aside to "<log>.1". 0 leaves standard
// error as it was, and DiagnosticLogProblem says which folder or file failed
// and why.
int DiagnosticLogOpen(char *path, size_t size);
const char *DiagnosticLogProblem(void);

// A line of why the start is failing (the image that cannot be opened and
// the reason, say): written to standard error like any message, and kept
// for DiagnosticLogReportFailure.
void DiagnosticLogCause(const char *format, ...) __attribute__((format(printf, 1, 2)));

// For a run that ends in failure after the log took standard error: writes
// the lines kept by DiagnosticLogCause, line (the failure's own message,
// may be null) and "zorv-port: see <log>" to the terminal's standard
// error, once. Does nothing when the log never took standard error.
void DiagnosticLogReportFailure(const char *line);
