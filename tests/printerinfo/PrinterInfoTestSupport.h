// The printer-information tests' own helpers: this deliverable's bundle and
// fixture folder, a temporary HOME with its printer list, a recorder of the
// fetch's events on a window and the server data of one device. The rest is
// the shared test support.
#ifndef NUV_TESTS_PRINTERINFOTESTSUPPORT_H
#define NUV_TESTS_PRINTERINFOTESTSUPPORT_H

#include <stdlib.h>
#include <string>
#include <vector>

#include "../support/DeliverableTestSupport.h"
#include "../support/TestServer.h"
#include "PrinterInfoProgressHandler.h"

namespace pinfo {

using namespace nuvtest;

// A bare name such as "a.ppd" resolves below ppd/printerinfo, while a name with a slash in it is
// taken from the ppd folder itself, so tests can borrow another deliverable's PPD.
inline std::string Fixture(std::string const& name)
{
    return nuvtest::PPDFixture("printerinfo", name);
}

// An empty ppd gives a session without a PPD file, passed on as NULL. The temporary path string
// lives until the call returns, so its c_str() is valid only during CreateSession.
inline PMPrintSession Session(std::string const& ppd, const char* printer = "Ardex 9500")
{
    return nuvtest::CreateSession(printer, ppd.empty() ? NULL : Fixture(ppd).c_str());
}

inline std::string BundlePath()
{
    return nuvtest::BundlePath("PrinterInfoPlugin");
}

// The bundle stays cached in a static map inside BuiltBundle, so callers share one reference and
// must not release it.
inline CFBundleRef TheBundle()
{
    return nuvtest::BuiltBundle("PrinterInfoPlugin");
}

// A HOME of its own for one test, removed afterwards.
class TempHome {
public:
    // HOME belongs to the whole process. Each object restores the value it found, so overlapping
    // ones have to be destroyed in reverse order of creation.
    TempHome()
    {
        const char* old = getenv("HOME");
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        mOld = old != NULL ? old : "";
        // mkdtemp replaces the X's in place, so this must be a writable array; afterwards it holds
        // the real directory name.
        char path[] = "/tmp/pinfo-home-XXXXXX";
        mPath = mkdtemp(path) != NULL ? path : "";
        setenv("HOME", mPath.c_str(), 1);
    }
    ~TempHome()
    {
        // An empty path means that no directory was made, so there is nothing to remove.
        if (!mPath.empty())
            system(("rm -rf '" + mPath + "'").c_str());
        setenv("HOME", mOld.c_str(), 1);
    }
    std::string ListPath() const { return mPath + "/Library/Preferences/NUV.TessaryPrinter.plist"; }

    // Writes the printer list: (name, address, two-way flag) entries.
    void WriteList(std::vector<std::pair<std::string, std::string> > const& entries)
    {
        // fopen creates no folders, so they have to exist first; -p also lets a test write the
        // list more than once.
        system(("mkdir -p '" + mPath + "/Library/Preferences'").c_str());
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
        // The array is flat: each entry adds three elements in a row, so two entries make six. The
        // texts go in as they stand and must already be valid XML text. The flag is false for
        // every entry.
        for (size_t i = 0; i < entries.size(); ++i)
            xml += "<string>" + entries[i].first + "</string><string>" + entries[i].second + "</string><false/>\n";
        xml += "</array>\n</plist>\n";
        // Mode "w" truncates, so each call replaces the earlier list.
        FILE* f = fopen(ListPath().c_str(), "w");
        if (f != NULL) {
            fputs(xml.c_str(), f);
            fclose(f);
        }
    }

    // A missing file and an empty one both give "".
    std::string ReadList() const
    {
        std::string text;
        FILE* f = fopen(ListPath().c_str(), "r");
        if (f == NULL)
            return text;
        char buf[4096];
        size_t n;
        // Appending by count keeps NUL bytes, which a C string append would cut off.
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        fclose(f);
        return text;
    }

    std::string const& Path() const { return mPath; }

private:
    std::string mOld;
    std::string mPath;
};

// One event the fetch posted to the window.
struct FetchEvent {
    UInt32 attributes;  // 100 start, 101 end, 102 update, 103 error; 0 for the completion
    UInt32 code;
    UInt32 error;
    bool completion;
};

// Records the progress events and the completion command on a window, in
// front of whatever else handles them.
class EventRecorder {
public:
    // The installed handler keeps this pointer as its user data, so the recorder must stay where
    // it is, uncopied, until its destructor removes the handler.
    explicit EventRecorder(WindowRef window) : mRef(NULL)
    {
        static const EventTypeSpec kTypes[] = { { kEventClassNVProgress, kEventKindNVProgress },
                                                { kEventClassCommand, kEventCommandProcess } };
        InstallEventHandler(GetWindowEventTarget(window), Record, 2, kTypes, this, &mRef);
    }
    ~EventRecorder()
    {
        // mRef is still NULL when the installation failed.
        if (mRef != NULL)
            RemoveEventHandler(mRef);
    }

    bool SawCompletion() const
    {
        for (size_t i = 0; i < mEvents.size(); ++i)
            if (mEvents[i].completion)
                return true;
        return false;
    }
    // The condition looks through the recorded events, so a completion that arrived before this
    // call counts too.
    bool WaitForCompletion(double seconds = 20) { return HarnessPumpUntil(Completed, this, seconds); }

    // "start 1, update 8, ..., done" for comparison.
    std::string Describe() const
    {
        // Attributes 100 with code 1, 102 with code 8, 103 with code 5 and error 7, then the
        // completion, give "start 1, update 8, error 5/7, done".
        std::string text;
        for (size_t i = 0; i < mEvents.size(); ++i) {
            const FetchEvent& e = mEvents[i];
            if (!text.empty())
                text += ", ";
            if (e.completion) {
                text += "done";
                continue;
            }
            const char* name = e.attributes == 100 ? "start" : e.attributes == 101 ? "end"
                             : e.attributes == 102 ? "update" : e.attributes == 103 ? "error" : "?";
            text += std::string(name) + " " + std::to_string(e.code);
            if (e.attributes == 103)
                text += "/" + std::to_string(e.error);
        }
        return text;
    }

    std::vector<FetchEvent> mEvents;
    std::vector<UInt32> mCommands;

private:
    static Boolean Completed(void* self) { return static_cast<EventRecorder*>(self)->SawCompletion(); }

    // Every path returns eventNotHandledErr, so recording does not consume the event and the other
    // handlers still get it.
    static OSStatus Record(EventHandlerCallRef, EventRef event, void* self)
    {
        HICommand command;
        // Both event classes are expected to carry an HICommand as direct object; an event without
        // one is not recorded.
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) !=
            noErr)
            return eventNotHandledErr;
        FetchEvent e = { 0, 0, 0, false };
        if (GetEventClass(event) == kEventClassCommand) {
            // Each command is kept in mCommands, but only the one that ends the fetch also becomes
            // an entry in mEvents.
            static_cast<EventRecorder*>(self)->mCommands.push_back(command.commandID);
            if (command.commandID != kFetchEndedCommandID)
                return eventNotHandledErr;
            e.completion = true;
        } else {
            e.attributes = command.attributes;
            // The results are not checked: a parameter that is absent leaves the 0 set above.
            GetEventParameter(event, kEventParamProgressCode, typeUInt32, NULL, sizeof(e.code), NULL, &e.code);
            GetEventParameter(event, kEventParamProgressError, typeUInt32, NULL, sizeof(e.error), NULL, &e.error);
        }
        static_cast<EventRecorder*>(self)->mEvents.push_back(e);
        return eventNotHandledErr;
    }

    EventHandlerRef mRef;
};

// Server data of one device with the given trays (maximum, level) and
// colorants (name, maximum, level).
inline std::string DeviceData(std::vector<std::pair<int, int> > const& trays,
                              std::vector<std::pair<std::string, std::pair<int, int> > > const& colorants,
                              std::string const& extra = "")
{
    std::string d = "locale en_US\ndefault-locale en_US\nencoding UTF-8\ndefault-encoding UTF-8\n"
                    "device 0 \"Ardex Test\"\nmessages 0 \"Ready\" -\n";
    // The count comes from the vector, so it agrees with the records that follow; no trays give a
    // 0 and no tray records.
    d += "attr 0 vidInputNumOfTrays " + std::to_string(trays.size()) + "\n";
    for (size_t i = 0; i < trays.size(); ++i) {
        // Trays are numbered from 1. A first tray of (500, 250) gives vidInput1MaxCapacity 500,
        // vidInput1CurrentLevel 250 and the record "tray 0 1 500 250 Plain -".
        std::string k = std::to_string(i + 1);
        d += "attr 0 vidInput" + k + "Name T" + k + "\n";
        d += "attr 0 vidInput" + k + "MaxCapacity " + std::to_string(trays[i].first) + "\n";
        d += "attr 0 vidInput" + k + "CurrentLevel " + std::to_string(trays[i].second) + "\n";
        d += "attr 0 vidInput" + k + "MediaName Plain\n";
        // The tray record repeats the numbers of the attributes above, so a change to one has to
        // be made in both.
        d += "tray 0 " + k + " " + std::to_string(trays[i].first) + " " + std::to_string(trays[i].second) +
             " Plain -\n";
    }
    d += "attr 0 vidMarkerColorantNumOfColorants " + std::to_string(colorants.size()) + "\n";
    for (size_t i = 0; i < colorants.size(); ++i) {
        // One number ties a colorant's name, under vidMarkerColorant, to its maximum and level,
        // under vidMarkerSupply.
        std::string k = std::to_string(i + 1);
        d += "attr 0 vidMarkerColorant" + k + "Value " + colorants[i].first + "\n";
        d += "attr 0 vidMarkerSupply" + k + "MaxCapacity " + std::to_string(colorants[i].second.first) + "\n";
        d += "attr 0 vidMarkerSupply" + k + "Level " + std::to_string(colorants[i].second.second) + "\n";
    }
    // The extra text follows the generated records unchanged, so it has to bring its own line
    // ends.
    return d + extra;
}

}

#endif
