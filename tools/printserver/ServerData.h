// The print server's data: what every call answers, and the scripted
// behaviour of tests, read from a data file (format in README.md).
#ifndef PRINTSERVER_SERVERDATA_H
#define PRINTSERVER_SERVERDATA_H

#include <istream>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct OptionalText {
    bool present = false;
    std::string text;
};

struct TrayRecordData {
    int number = 0;
    int maximum = 0;
    int level = 0;
    OptionalText media;
    OptionalText type;
};

struct ColorDefaultData {
    std::string keyword;
    OptionalText defaultValue;
    std::vector<std::string> values;
};

struct DeviceData {
    bool declared = false;
    std::string displayName;
    OptionalText firstMessage, secondMessage;
    std::vector<std::string> attributeOrder;
    std::map<std::string, std::vector<std::string>> attributes;
    std::vector<TrayRecordData> trays;
    std::vector<ColorDefaultData> colorDefaults;
};

struct ServerData {
    std::vector<std::pair<std::string, std::string>> features;
    std::vector<std::string> locales, encodings;
    std::string defaultLocale, defaultEncoding;
    int jobs = 0;
    std::vector<DeviceData> devices;
    // (locale, context present, context, key) -> text
    std::map<std::tuple<std::string, bool, std::string, std::string>, std::string> strings;
    std::map<std::string, OptionalText> profiles;
    std::map<std::pair<std::string, std::string>, std::string> deviceLinks;

    // Scripted behaviour.
    bool refuseStandard = false;
    bool refuseNonStandard = false;
    bool requireLogin = false;
    std::string loginUser, loginPassword;
    std::map<std::string, int> delays;    // call -> milliseconds
    std::map<std::string, int> failures;  // call -> status
    long dropAfter = -1;                  // requests answered before the connection is dropped
};

// Reads a data file; on failure returns false with a one-line message naming
// the file and, where there is one, the line. Anything but a regular file (a
// FIFO, a device) is refused before it is opened.
bool LoadServerData(const char* path, ServerData& data, std::string& error);
// The same from a stream; name stands for the file in messages.
bool ParseServerData(std::istream& in, const std::string& name, ServerData& data, std::string& error);

// Bytes as they may be shown on one line of a message: line feeds as \n,
// carriage returns as \r, every other byte outside printable ASCII as \xHH.
std::string PrintableText(const std::string& bytes);

#endif
