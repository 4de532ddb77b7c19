// Helpers shared by the fuzz targets: a private scratch folder for the files a
// reader wants by path, the reset of the process-wide values of the PPD model
// between inputs, and a check that stops the run with a report.
#ifndef NUV_FUZZ_SUPPORT_H
#define NUV_FUZZ_SUPPORT_H

#include <CoreFoundation/CoreFoundation.h>

#include <stddef.h>
#include <stdint.h>

#include <string>

// A failed check is a finding: libFuzzer saves the input and reports it.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition))                                                                      \
            FuzzCheckFailed(#condition, __FILE__, __LINE__);                                   \
    } while (0)

[[noreturn]] void FuzzCheckFailed(char const* condition, char const* file, int line);

// A folder of this process's own under $TMPDIR (or /tmp), made on first use
// and removed with what it holds when the process ends.
std::string const& FuzzScratchFolder();

// Writes the bytes to <scratch>/<name> (replacing it); the file's path, empty
// when it could not be written.
std::string FuzzWriteScratchFile(std::string const& name, uint8_t const* data, size_t size);

// A file URL for a path; the caller releases it.
CFURLRef FuzzFileURL(std::string const& path);

// The PPD names the plug-ins accept (their PrinterList.plist); the caller
// releases the array.
CFArrayRef FuzzAcceptedNames();

// Puts the display option and the job-note flag level back to their values at
// load, so that one input never changes how the next one is read.
void FuzzResetModelState();

#endif
