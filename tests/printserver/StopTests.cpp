// The print server ends cleanly on SIGTERM or SIGINT, however soon after it
// started the signal comes.
#include "../support/TestServer.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// The signal is sent the moment the port line is read: the server has only
// just reached its loop, or not yet. A signal lost there leaves the server
// running, and Stop's bounded wait ends without an exit.
TEST(ServerStop, ASignalRightAfterStartIsNeverLost)
{
    const int kRounds = 30;
    for (int i = 0; i < kRounds; ++i) {
        const int signal = i % 2 ? SIGINT : SIGTERM;
        SCOPED_TRACE(std::string("round ") + std::to_string(i) + ", " + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
        TestServer server;
        ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt"), false));
        ASSERT_EQ(server.Stop(signal), 0);
    }
}

} // namespace
