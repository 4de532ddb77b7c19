// Reading the print server's data file.
#include "ServerData.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

struct Token {
    std::string text;
    // Kept because the text alone cannot tell a bare - from a quoted one; ToOptional and IsNone
    // depend on it.
    bool quoted = false;
};

// Splits a line into blank-separated tokens; "..." quotes (with \" \\ \n \t
// escapes) may hold blanks. A '#' outside quotes starts a comment.
bool Tokenize(const std::string& line, std::vector<Token>& out, std::string& error)
{
    out.clear();
    size_t i = 0, n = line.size();
    while (i < n) {
        char c = line[i];
        // Carriage return counts as a blank, so files with CRLF line ends parse the same as those
        // with LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Tested only where a token begins, so a#b stays one word while a #b ends the line after
        // a.
        if (c == '#')
            break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    if (i >= n) {
                        error = "backslash at end of line";
                        return false;
                    }
                    char e = line[i++];
                    switch (e) {
                    case 'n': t.text.push_back('\n'); break;
                    case 'r': t.text.push_back('\r'); break;
                    case 't': t.text.push_back('\t'); break;
                    case '"': case '\\': t.text.push_back(e); break;
                    default:
                        error = std::string("unknown escape \\") + e;
                        return false;
                    }
                    continue;
                }
                t.text.push_back(d);
            }
            if (!closed) {
                error = "unterminated quoted text";
                return false;
            }
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                t.text.push_back(line[i++]);
        }
        out.push_back(t);
    }
    return true;
}

// Leaves v untouched on failure. A number too big for long is clamped by strtol to a limit that
// lies outside the ranges used here, so the range test catches it.
bool ToInt(const Token& t, long lo, long hi, long& v)
{
    if (t.text.empty() || t.text.size() > 12)
        return false;
    char* end = nullptr;
    long x = std::strtol(t.text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so 12x leaves end at x and fails; a lone
    // sign leaves end at the start and fails too.
    if (*end || x < lo || x > hi)
        return false;
    v = x;
    return true;
}

// A bare "-" means "none"; a quoted "-" is the text itself.
OptionalText ToOptional(const Token& t)
{
    OptionalText o;
    if (!t.quoted && t.text == "-")
        return o;
    o.present = true;
    o.text = t.text;
    return o;
}

bool IsNone(const Token& t)
{
    return !t.quoted && t.text == "-";
}

} // namespace

std::string PrintableText(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", unsigned(c));
            out += hex;
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

bool LoadServerData(const char* path, ServerData& data, std::string& error)
{
    const std::string shown = PrintableText(path);
    auto cannotRead = [&](int code) {
        error = "cannot read " + shown + ": " + strerror(code);
        return false;
    };
    // Looked at before it is opened: opening a FIFO waits for a writer and
    // opening a device may act on it; a directory would read as an empty
    // file. None of them is a data file.
    struct stat st;
    if (stat(path, &st) != 0)
        return cannotRead(errno);
    if (S_ISDIR(st.st_mode)) {
        error = shown + ": is a directory, not a data file";
        return false;
    }
    const char* notRegular = "is not a regular file (a FIFO, a device or a socket), not a data file";
    if (!S_ISREG(st.st_mode)) {
        error = shown + ": " + notRegular;
        return false;
    }
    // Without blocking, and checked again once open, in case the path was
    // replaced by something else in between.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return cannotRead(errno);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = shown + ": " + notRegular;
        return false;
    }
    // The file is read whole before it is parsed; one far larger than any
    // data file is refused rather than held in memory.
    const off_t kMaxBytes = 64 * 1024 * 1024;
    const std::string tooLarge = shown + ": larger than a data file may be (64 MiB)";
    if (st.st_size > kMaxBytes) {
        close(fd);
        error = tooLarge;
        return false;
    }
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int code = errno;
            close(fd);
            return cannotRead(code);
        }
        if (n == 0)
            break;
        text.append(buf, size_t(n));
        if (off_t(text.size()) > kMaxBytes) {
            close(fd);
            error = tooLarge;
            return false;
        }
    }
    close(fd);
    std::istringstream in(text);
    return ParseServerData(in, path, data, error);
}

bool ParseServerData(std::istream& in, const std::string& path, ServerData& data, std::string& error)
{
    const size_t kMaxDevices = 64;
    std::string line;
    int lineNo = 0;
    std::vector<Token> tk;
    // Every byte of the file's words and name that is not printable ASCII
    // is escaped, so that the message stays one readable line.
    auto fail = [&](const std::string& why) {
        std::ostringstream s;
        s << path << ":" << lineNo << ": " << why;
        error = PrintableText(s.str());
        return false;
    };
    // The line on which each device index first appears, and the line that
    // declares it.
    std::vector<int> firstLine, declaredLine;
    auto device = [&](const Token& t, DeviceData*& d) {
        long idx = 0;
        if (!ToInt(t, 0, long(kMaxDevices) - 1, idx))
            return false;
        if (size_t(idx) >= data.devices.size()) {
            data.devices.resize(size_t(idx) + 1);
            firstLine.resize(size_t(idx) + 1, 0);
            declaredLine.resize(size_t(idx) + 1, 0);
        }
        if (firstLine[size_t(idx)] == 0)
            firstLine[size_t(idx)] = lineNo;
        d = &data.devices[size_t(idx)];
        return true;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find('\0') != std::string::npos)
            return fail("a NUL byte: this is not a text file");
        std::string why;
        if (!Tokenize(line, tk, why))
            return fail(why);
        if (tk.empty())
            continue;
        const std::string& k = tk[0].text;
        size_t argc = tk.size() - 1;
        DeviceData* d = nullptr;
        long v = 0;
        if (k == "feature") {
            if (argc != 2)
                return fail("feature NAME VALUE");
            data.features.emplace_back(tk[1].text, tk[2].text);
        } else if (k == "locale" || k == "encoding") {
            if (argc < 1)
                return fail(k + " NAME...");
            for (size_t i = 1; i < tk.size(); ++i)
                (k == "locale" ? data.locales : data.encodings).push_back(tk[i].text);
        } else if (k == "default-locale" || k == "default-encoding") {
            if (argc != 1)
                return fail(k + " NAME");
            (k == "default-locale" ? data.defaultLocale : data.defaultEncoding) = tk[1].text;
        } else if (k == "jobs") {
            if (argc != 1 || !ToInt(tk[1], 0, 1000000, v))
                return fail("jobs COUNT");
            data.jobs = int(v);
        } else if (k == "device") {
            if (argc != 2 || !device(tk[1], d))
                return fail("device INDEX DISPLAY-NAME (index 0-63)");
            d->declared = true;
            d->displayName = tk[2].text;
            declaredLine[size_t(d - data.devices.data())] = lineNo;
        } else if (k == "messages") {
            if (argc != 3 || !device(tk[1], d))
                return fail("messages INDEX FIRST SECOND");
            d->firstMessage = ToOptional(tk[2]);
            d->secondMessage = ToOptional(tk[3]);
        } else if (k == "attr") {
            if (argc < 2 || !device(tk[1], d))
                return fail("attr INDEX NAME VALUE...");
            const std::string& name = tk[2].text;
            if (!d->attributes.count(name))
                d->attributeOrder.push_back(name);
            std::vector<std::string>& vals = d->attributes[name];
            vals.clear();
            for (size_t i = 3; i < tk.size(); ++i)
                vals.push_back(tk[i].text);
        } else if (k == "tray") {
            TrayRecordData t;
            long a = 0, b = 0, c = 0;
            if (argc != 6 || !device(tk[1], d) || !ToInt(tk[2], -1000000, 1000000, a) ||
                !ToInt(tk[3], -1000000, 1000000, b) || !ToInt(tk[4], -1000000, 1000000, c))
                return fail("tray INDEX NUMBER MAXIMUM LEVEL MEDIA TYPE");
            t.number = int(a);
            t.maximum = int(b);
            t.level = int(c);
            t.media = ToOptional(tk[5]);
            t.type = ToOptional(tk[6]);
            d->trays.push_back(t);
        } else if (k == "string") {
            if (argc != 4)
                return fail("string LOCALE CONTEXT KEY TEXT (CONTEXT - for none)");
            bool hasContext = !IsNone(tk[2]);
            data.strings[std::make_tuple(tk[1].text, hasContext, hasContext ? tk[2].text : std::string(),
                                         tk[3].text)] = tk[4].text;
        } else if (k == "colordefault") {
            if (argc < 3 || !device(tk[1], d))
                return fail("colordefault INDEX KEYWORD DEFAULT VALUE...");
            ColorDefaultData c;
            c.keyword = tk[2].text;
            c.defaultValue = ToOptional(tk[3]);
            for (size_t i = 4; i < tk.size(); ++i)
                c.values.push_back(tk[i].text);
            d->colorDefaults.push_back(c);
        } else if (k == "profile") {
            if (argc != 2)
                return fail("profile DESCRIPTION ID (ID - for none)");
            data.profiles[tk[1].text] = ToOptional(tk[2]);
        } else if (k == "devicelink") {
            if (argc != 3)
                return fail("devicelink SOURCE-ID DESTINATION-ID NAME");
            data.deviceLinks[std::make_pair(tk[1].text, tk[2].text)] = tk[3].text;
        } else if (k == "refuse") {
            if (argc != 1 || (tk[1].text != "standard" && tk[1].text != "nonstandard"))
                return fail("refuse standard|nonstandard");
            (tk[1].text == "standard" ? data.refuseStandard : data.refuseNonStandard) = true;
        } else if (k == "require-login") {
            if (argc != 2)
                return fail("require-login USER PASSWORD");
            data.requireLogin = true;
            data.loginUser = tk[1].text;
            data.loginPassword = tk[2].text;
        } else if (k == "delay") {
            if (argc != 2 || !ToInt(tk[2], 0, 3600000, v))
                return fail("delay CALL MILLISECONDS");
            data.delays[tk[1].text] = int(v);
        } else if (k == "fail") {
            if (argc != 2 || !ToInt(tk[2], 1, 32767, v))
                return fail("fail CALL STATUS (1-32767)");
            data.failures[tk[1].text] = int(v);
        } else if (k == "drop-after") {
            if (argc != 1 || !ToInt(tk[1], 0, 100000000, v))
                return fail("drop-after REQUESTS");
            data.dropAfter = v;
        } else {
            return fail("unknown directive \"" + k + "\"");
        }
    }
    if (in.bad())
        return fail("the file could not be read to its end");
    // A device that a directive names must be declared, and the devices are
    // numbered from 0 without gaps (the clients ask for them by index).
    for (size_t i = 0; i < data.devices.size(); ++i) {
        if (!data.devices[i].declared && firstLine[i] != 0) {
            lineNo = firstLine[i];
            return fail("device " + std::to_string(i) + " is used but never declared");
        }
    }
    for (size_t i = 0; i < data.devices.size(); ++i) {
        if (!data.devices[i].declared) {
            size_t last = data.devices.size() - 1;
            lineNo = declaredLine[last];
            return fail("device " + std::to_string(i) + " is never declared, but device " + std::to_string(last) +
                        " is: devices are numbered from 0 without gaps");
        }
    }
    return true;
}
