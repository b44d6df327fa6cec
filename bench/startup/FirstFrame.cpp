/*
 * Holds the empty marker function, whose C linkage keeps its symbol unmangled.
 */
#include "FirstFrame.h"

extern "C" void vkn_bench_first_frame() {}
