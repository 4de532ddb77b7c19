// The support functions every pane uses: bundle strings, the bundle cache,
// identity values, embedding and debug messages.
#include <gtest/gtest.h>
