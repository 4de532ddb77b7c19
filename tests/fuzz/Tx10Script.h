// The client calls the tx10 fuzz target makes, and the seed maker records the
// server's replies to: every call of tx10 and tnuv_color once, in a fixed
// order, on one connection to 127.0.0.1 at TX10_PORT. Each answer is checked
// for what a caller may rely on (counts and arrays that agree, texts ended),
// and everything handed out is released again.
#ifndef NUV_FUZZ_TX10_SCRIPT_H
#define NUV_FUZZ_TX10_SCRIPT_H

enum {
    // The calls that can take a ticket run through one (then NB_block or
    // polling NB_checkTicket).
    kTx10ScriptTickets = 0x1,
    // The non-standard connect in place of the standard one.
    kTx10ScriptNonStandard = 0x2,
    // With tickets: poll NB_checkTicket instead of blocking.
    kTx10ScriptPoll = 0x4
};

// Runs the calls; returns the number of calls that answered 0.
int RunTx10Script(unsigned mode);

#endif
