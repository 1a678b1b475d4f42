/*
 * Runs only the shared q80 JPEG encode and decode baselines.
 */
#include "common/BenchSupport.h"
LUMIGRAB_BENCH_MAIN()
