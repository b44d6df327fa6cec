#pragma once

// The process's peak memory so far, in kB: the peak resident set on Linux,
// the peak working set on Windows; 0 when it cannot be read.
long long peakKilobytes();
