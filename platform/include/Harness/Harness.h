// The one interface through which the tests and the print-dialog host play
// the user and the machine: controls, events, the clock, memory failures,
// the print session.
#ifndef NUV_HARNESS_HARNESS_H
#define NUV_HARNESS_HARNESS_H

#include <Carbon/Carbon.h>
#include <Harness/HarnessToolbox.h>
#include <Harness/HarnessMemory.h>
#include <Harness/HarnessPrint.h>

#endif
