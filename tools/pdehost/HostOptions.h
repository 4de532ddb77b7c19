// Command line of the print-dialog host.
#ifndef NUV_PDEHOST_HOSTOPTIONS_H
#define NUV_PDEHOST_HOSTOPTIONS_H

#include <string>
#include <vector>

struct HostOptions {
    std::string bundle;
    std::string ppd;
    std::string printer = "Ardex Printer";
    std::string deviceURI = "ipp://127.0.0.1/printers/ardex";
    std::string settings;
    std::string orientation = "portrait";
    std::string render;
    std::vector<std::string> actions;
    bool cancel = false;
    bool help = false;

    // Fills the options from argv; false (with a message in error) on a bad
    // command line.
    bool Parse(int argc, char** argv, std::string& error);
    // The synopsis, and the rest of --help.
    static const char* Usage();
    static const char* Help();
};

#endif
