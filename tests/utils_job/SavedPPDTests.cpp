// The saved PPD state in the print-settings ticket, the PPD set-up for the
// current printer, the shared-document registry and the two PPD look-ups.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "CFDataStream.h"
#include "JobTestSupport.h"
#include "NUVJobTicket.h"
#include "NUVPPD.h"
#include "PDEUtilities.h"
#include "PPDUtils.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXProcessOptions.h"
#include "PPDXProperties.h"
#include "PPDXProperty.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "PPDXSpecialOption.h"
#include "PPDXStateRecord.h"
#include "PrintSettingsTicket.h"
#include "Settings.h"

using namespace jobtest;

namespace {

std::string Text(char const* text)
{
    return text != NULL ? text : "(none)";
}

std::string ParentOf(PPDXElement* element)
{
    return element->GetParent() != NULL ? Text(element->GetParent()->Keyword()) : "(orphan)";
}

std::string Element(PPDXElement* element)
{
    return Text(element->Keyword()) + " name=" + ToUTF8(element->CFStringUserName()) +
           " visible=" + std::to_string(element->IsVisible()) + " parent=" + ParentOf(element);
}

std::string Bytes(unsigned char const* bytes, long length)
{
    return bytes != NULL && length > 0 ? std::string((char const*)bytes, (size_t)length) : "";
}

std::string PostScriptOf(PPDXControl* control)
{
    long length = control->PostScript(NULL);
    if (length <= 0)
        return "";
    std::string bytes((size_t)length, '\0');
    control->PostScript((unsigned char*)&bytes[0]);
    return bytes;
}

// Every page, group, control and shortcut of a document with what it holds,
// one line each, so that two documents compare line by line.
std::vector<std::string> Describe(NUVPPD& document)
{
    std::vector<std::string> lines;
    PPDXDisplayOptionScope all(kDisplayAll);
    lines.push_back("header " + Text(document.PCFileName()) + " " + Text(document.ModelName()) + " " +
                    Text(document.LanguageVersion()) + " " + Text(document.LanguageEncoding()));

    for (PPDXProperty* page = document.GetProperties()->First(); page != NULL; page = document.GetProperties()->Next())
        lines.push_back("page " + Element(page) + " print=" + std::to_string(page->ShowInPrintProp()) +
                        " app=" + std::to_string(page->ShowInApp()) + " pane=" +
                        (page->GetScrollDown() != NULL ? Text(page->GetScrollDown()->Keyword()) : "(none)"));

    std::vector<PPDXGroup*> groups;
    for (PPDXGroup* group = document.GetGroups()->First(); group != NULL; group = document.GetGroups()->Next())
        groups.push_back(group);
    for (PPDXGroup* group : groups) {
        std::string line = "group " + Element(group);
        if (PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(group)) {
            line += " scrollpane:";
            for (PPDXGroup* roll = pane->RollDowns()->First(); roll != NULL; roll = pane->RollDowns()->Next())
                line += " " + Text(roll->Keyword());
        } else if (PPDXRollDown* roll = dynamic_cast<PPDXRollDown*>(group)) {
            line += " rolldown:";
            CNTL_TYPE type;
            for (PPDXControl* c = roll->Controls()->First(type); c != NULL; c = roll->Controls()->Next(type))
                line += " " + Text(c->Keyword());
        } else {
            line += " plain";
        }
        lines.push_back(line);
    }

    std::vector<PPDXControl*> controls;
    CNTL_TYPE type;
    for (PPDXControl* c = document.GetControls()->First(type); c != NULL; c = document.GetControls()->Next(type))
        controls.push_back(c);
    for (PPDXControl* control : controls) {
        bool secret = false;
        std::string line = "control " + Element(control) + " type=" + std::to_string(control->Type()) +
                           " order=" + std::to_string(control->Order()) + " flags=";
        for (char const* flag = control->FirstControlFlag(); flag != NULL; flag = control->NextControlFlag())
            line += std::string(flag) + ",";
        if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control)) {
            line += " value=" + std::to_string(popup->GetValue()) + " default=" + Text(popup->GetDefaultKeyword()) +
                    " multi=" + std::to_string(popup->CanSelectMultipleItems()) + " items:";
            for (_PopupItem* item = popup->FirstItem(); item != NULL; item = popup->NextItem())
                line += " [" + (item->mKeyword ? Text(*item->mKeyword) : "(none)") + "|" +
                        ToUTF8(item->mLocalName) + "|" + std::to_string(item->mSelected) + "|" +
                        Bytes(item->mPostScript, item->mPSLength) + "]";
        } else if (PPDXBooleanControl* boolean = dynamic_cast<PPDXBooleanControl*>(control)) {
            line += " value=" + std::to_string(boolean->IsTrue()) + " default=" +
                    std::to_string(boolean->DefaultState()) + " texts=" + Text(boolean->TrueDisplayText()) + "/" +
                    Text(boolean->FalseDisplayText());
        } else if (PPDXRangeControl* range = dynamic_cast<PPDXRangeControl*>(control)) {
            line += " value=" + std::to_string(range->GetValue()) + " range=" + std::to_string(range->MinVal()) +
                    ".." + std::to_string(range->MaxVal()) + " step=" + std::to_string(range->Increment()) +
                    " default=" + std::to_string(range->DefaultValue());
        } else if (PPDXJobNote* note = dynamic_cast<PPDXJobNote*>(control)) {
            // Passwords and the like are never kept in the ticket: they come
            // back empty, and so does their PostScript.
            secret = note->IsSecret();
            line += " notes=" + (secret ? std::string("(secret)") : Text(note->GetNotes())) +
                    " default=" + Text(note->GetDefaultNotes()) +
                    " length=" + std::to_string(note->MinLength()) + ".." + std::to_string(note->MaxLength()) +
                    " flags=" + std::to_string((unsigned long)note->Flags()) +
                    " on=" + std::to_string(note->GetNotesOnValue());
        } else if (PPDXSpecialOption* special = dynamic_cast<PPDXSpecialOption*>(control)) {
            line += " value=" + (special->GetValue() ? Text(*special->GetValue()) : "(none)");
        }
        line += " ps=" + (secret ? std::string("(secret)") : PostScriptOf(control));
        lines.push_back(line);
    }

    std::string shortcuts = "shortcuts:";
    for (PPDXPopupControl* s = document.GetShortcuts()->First(); s != NULL; s = document.GetShortcuts()->Next())
        shortcuts += " " + Text(s->Keyword());
    lines.push_back(shortcuts);
    return lines;
}

// A copy of the fixture PPD whose "*PCFileName" is another name.
std::string PPDNamed(TempFolder& folder, const std::string& pcFileName)
{
    std::string bytes = ReadFile(LargestFixturePPD());
    std::string line = "*PCFileName: \"";
    size_t at = bytes.find(line);
    if (at == std::string::npos)
        return "";
    size_t end = bytes.find('"', at + line.size());
    bytes.replace(at + line.size(), end - at - line.size(), pcFileName);
    std::string path = folder.Path() + "/" + pcFileName + ".ppd";
    return WriteFile(path, bytes) ? path : "";
}

// An accepted PPD whose every option is a control of its own.
std::string ManyControlsPPD(int count)
{
    std::string text = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                       "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"ARDEX.PPD\"\n"
                       "*ModelName: \"Ardex Many\"\n";
    for (int i = 0; i < count; ++i) {
        std::string key = "NVOption" + std::to_string(i);
        text += "*%NUVFlags *" + key + ": Command\n*OpenUI *" + key + "/Option " + std::to_string(i) +
                ": PickOne\n*Default" + key + ": On\n*" + key + " On/On: \"/" + key + " true def\"\n*" + key +
                " Off/Off: \"/" + key + " false def\"\n*CloseUI: *" + key + "\n";
    }
    return text;
}

CFURLRef PPDURL(Session& session)
{
    CFURLRef url = NULL;
    FSRef ref;
    if (GetPPDFile(session.Get(), url, ref) != noErr && url != NULL) {
        CFRelease(url);
        url = NULL;
    }
    return url;
}

// The flattened store inside the saved-state item, and the way back.
bool GetState(Session& session, std::string& bytes)
{
    CFDataRef item = NULL;
    if (PMTicketGetCFData(session.PrintSettings(), kPMTopLevel, kPMTopLevel, GetBundleID(), &item) != noErr)
        return false;
    CFHolder inner(CFPropertyListCreateFromXMLData(kCFAllocatorDefault, item, kCFPropertyListImmutable, NULL));
    if (inner.get() == NULL || CFGetTypeID(inner.get()) != CFDataGetTypeID())
        return false;
    bytes.assign((char const*)CFDataGetBytePtr(inner.as<CFDataRef>()), (size_t)CFDataGetLength(inner.as<CFDataRef>()));
    return true;
}

bool PutItem(Session& session, CFDataRef item)
{
    return PMTicketSetCFData(session.PrintSettings(), GetBundleID(), GetBundleID(), item, false) == noErr;
}

bool PutState(Session& session, const std::string& bytes)
{
    CFHolder inner(CFDataCreate(kCFAllocatorDefault, (UInt8 const*)bytes.data(), (CFIndex)bytes.size()));
    CFHolder xml(CFPropertyListCreateXMLData(kCFAllocatorDefault, inner.get()));
    return xml.get() != NULL && PutItem(session, xml.as<CFDataRef>());
}

// The state with one item of the store replaced by a 4-byte number.
std::string WithNumber(const std::string& state, unsigned long tag, long id, SInt32 value)
{
    CFHolder data(CFDataCreate(kCFAllocatorDefault, (UInt8 const*)state.data(), (CFIndex)state.size()));
    CFDataStream in(data.as<CFDataRef>());
    Settings store;
    if (store.Read(&in, 0) != noErr || store.Add(tag, id, &value, sizeof value) != noErr)
        return "";
    CFDataStream out;
    if (store.Save(&out) != noErr)
        return "";
    return std::string((char const*)CFDataGetBytePtr(out.getCFData()), (size_t)CFDataGetLength(out.getCFData()));
}

// The state with the directory of its PPD file record (FSSpec) cleared: the
// number a directory gets is handed out afresh in every process, so it is
// the one part of a state that two runs need not share.
std::string WithoutDirectory(const std::string& state)
{
    CFHolder data(CFDataCreate(kCFAllocatorDefault, (UInt8 const*)state.data(), (CFIndex)state.size()));
    CFDataStream in(data.as<CFDataRef>());
    Settings store;
    unsigned long const tag = kPPDStateHeader;
    long const id = kPPDStateHeaderFileSpec;
    FSSpec spec;
    long size = sizeof spec;
    if (store.Read(&in, 0) != noErr || store.Get(tag, id, NULL, size) != noErr || size != (long)sizeof spec ||
        store.Get(tag, id, &spec, size) != noErr)
        return "";
    spec.parID = 0;
    CFDataStream out;
    if (store.Set(tag, id, &spec, sizeof spec) != noErr || store.Save(&out) != noErr)
        return "";
    return std::string((char const*)CFDataGetBytePtr(out.getCFData()), (size_t)CFDataGetLength(out.getCFData()));
}

// A session on a PPD whose print settings hold the state of a document set
// up for it, with a few values changed from their defaults first.
class SavedStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, ImageShiftBundle());
        mSession.reset(new Session(LargestFixturePPD()));
        ASSERT_EQ(noErr, mSession->Status());
        mDocument.reset(SetupPPD(mSession->Get(), GetBundleID()));
        ASSERT_NE(nullptr, mDocument.get());
        ASSERT_TRUE(mDocument->IsValidPrinterName());
        ASSERT_TRUE(mDocument->IsValidPPD());

        PPDXControls* controls = mDocument->GetControls();
        ASSERT_NE(nullptr, controls);
        if (PPDXPopupControl* popup = controls->FindPopup("*NVBrightness", true))
            popup->SetValue(3);
        if (PPDXBooleanControl* boolean = controls->FindBoolean("*NVCompOverprint", true))
            boolean->SetValue(true);
        if (PPDXRangeControl* range = controls->FindRangeControl("*NVCopies", true))
            range->SetValue(5);
        if (PPDXJobNote* note = controls->FindJobNote("*NVJobName", true))
            note->SetNotes("Quarterly");

        Save(*mSession);
    }

    void Save(Session& session) { Save(session, mDocument.get()); }

    static void Save(Session& session, NUVPPD* document)
    {
        PrintSettingsTicket settings(session.Get());
        ASSERT_TRUE(settings.Valid());
        CFHolder key(CreatePostscriptDataFileKey());
        NUVJobTicket writer(&settings, key.as<CFStringRef>());
        CFHolder url(PPDURL(session));
        ASSERT_TRUE(writer.SavePPD(document, GetBundleID(), url.as<CFURLRef>()));
        EXPECT_EQ(noErr, writer.LastError());
        EXPECT_FALSE(writer.StateLeftOut());
    }

    // What RestorePPD makes of the state now in the session's ticket.
    static NUVPPD* Restore(Session& session)
    {
        PrintSettingsTicket settings(session.Get());
        CFHolder key(CreatePostscriptDataFileKey());
        NUVJobTicket writer(&settings, key.as<CFStringRef>());
        CFHolder url(PPDURL(session));
        return writer.RestorePPD(GetBundleID(), url.as<CFURLRef>());
    }

    std::unique_ptr<Session> mSession;
    std::unique_ptr<NUVPPD> mDocument;
};

}

TEST_F(SavedStateTest, TheLargestFixtureComesBackControlByControlInANewSession)
{
    TempFolder folder;
    std::string kept = folder.Path() + "/job.plist";
    ASSERT_EQ(noErr, HarnessSavePrintSettings(mSession->Get(), kept.c_str()));

    Session next(LargestFixturePPD());
    ASSERT_EQ(noErr, next.Status());
    ASSERT_EQ(noErr, HarnessLoadPrintSettings(next.Get(), kept.c_str()));
    std::unique_ptr<NUVPPD> restored(Restore(next));
    ASSERT_NE(nullptr, restored.get());
    EXPECT_TRUE(restored->IsValidPPD());
    EXPECT_TRUE(restored->IsValidPrinterName());

    std::vector<std::string> before = Describe(*mDocument);
    std::vector<std::string> after = Describe(*restored);
    ASSERT_GT(before.size(), 30u);
    EXPECT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        EXPECT_EQ(before[i], after[i]);

    // The changed values travelled, not merely the defaults.
    PPDXControls* controls = restored->GetControls();
    ASSERT_NE(nullptr, controls->FindPopup("*NVBrightness", true));
    EXPECT_EQ(3, controls->FindPopup("*NVBrightness", true)->GetValue());
    EXPECT_TRUE(controls->FindBoolean("*NVCompOverprint", true)->IsTrue());
    EXPECT_EQ(5, controls->FindRangeControl("*NVCopies", true)->GetValue());
    EXPECT_STREQ("Quarterly", controls->FindJobNote("*NVJobName", true)->GetNotes());
    PPDXJobNote* password = controls->FindJobNote("*NVPassword", true);
    ASSERT_NE(nullptr, password);
    EXPECT_EQ(nullptr, password->GetNotes());
}

// A ticket item kept from an earlier build, made from the same document with
// the same values changed: states already stored in users' print settings
// must keep restoring whatever the reader and the rebuild become.
TEST_F(SavedStateTest, AStateKeptFromAnEarlierBuildRestoresAsTheDocumentItWasSavedFrom)
{
    std::string kept = ReadFile(std::string(NUV_FIXTURES_DIR) + "/state/ArdexSample.state");
    ASSERT_GT(kept.size(), 1000u);

    Session next(LargestFixturePPD());
    ASSERT_EQ(noErr, next.Status());
    CFHolder item(CFDataCreate(kCFAllocatorDefault, (UInt8 const*)kept.data(), (CFIndex)kept.size()));
    ASSERT_TRUE(PutItem(next, item.as<CFDataRef>()));
    std::unique_ptr<NUVPPD> restored(Restore(next));
    ASSERT_NE(nullptr, restored.get());
    EXPECT_TRUE(restored->IsValidPPD());
    EXPECT_TRUE(restored->IsValidPrinterName());

    std::vector<std::string> fresh = Describe(*mDocument);
    std::vector<std::string> rebuilt = Describe(*restored);
    ASSERT_GT(fresh.size(), 30u);
    EXPECT_EQ(fresh.size(), rebuilt.size());
    for (size_t i = 0; i < fresh.size() && i < rebuilt.size(); ++i)
        EXPECT_EQ(fresh[i], rebuilt[i]);

    // Saved again, the rebuilt document gives the bytes of the fresh one, and
    // both give the kept store.
    Save(next, restored.get());
    std::string again;
    ASSERT_TRUE(GetState(next, again));
    std::string original;
    ASSERT_TRUE(GetState(*mSession, original));
    EXPECT_TRUE(again == original);

    CFHolder keptXML(CFPropertyListCreateFromXMLData(kCFAllocatorDefault, item.as<CFDataRef>(),
                                                     kCFPropertyListImmutable, NULL));
    ASSERT_NE(nullptr, keptXML.get());
    ASSERT_EQ(CFDataGetTypeID(), CFGetTypeID(keptXML.get()));
    std::string keptState((char const*)CFDataGetBytePtr(keptXML.as<CFDataRef>()),
                          (size_t)CFDataGetLength(keptXML.as<CFDataRef>()));
    std::string keptNormal = WithoutDirectory(keptState);
    ASSERT_FALSE(keptNormal.empty());
    EXPECT_TRUE(keptNormal == WithoutDirectory(again));
}

TEST_F(SavedStateTest, NoStateOrAPPDTheBundleDoesNotAcceptRestoresNothing)
{
    // A session whose PPD is not listed in the bundle's printer list.
    TempFolder folder;
    std::string other = PPDNamed(folder, "OTHER.PPD");
    ASSERT_FALSE(other.empty());
    std::string kept = folder.Path() + "/job.plist";
    ASSERT_EQ(noErr, HarnessSavePrintSettings(mSession->Get(), kept.c_str()));
    Session unlisted(other);
    ASSERT_EQ(noErr, HarnessLoadPrintSettings(unlisted.Get(), kept.c_str()));
    EXPECT_EQ(nullptr, Restore(unlisted));

    // A session without any saved state.
    Session fresh(LargestFixturePPD());
    EXPECT_EQ(nullptr, Restore(fresh));

    // A writer without a key restores nothing either.
    PrintSettingsTicket settings(mSession->Get());
    CFHolder key(CreatePostscriptDataFileKey());
    NUVJobTicket writer(&settings, key.as<CFStringRef>());
    EXPECT_EQ(nullptr, writer.RestorePPD(NULL, NULL));
    // The state is there, but without a PPD to check it against it is refused.
    EXPECT_EQ(nullptr, writer.RestorePPD(GetBundleID(), NULL));
}

// A state cut short anywhere, inside the store or in its XML wrapping, gives
// no document; the sanitizers watch for reads past the end.
TEST_F(SavedStateTest, ATruncatedStateRestoresNothing)
{
    std::string state;
    ASSERT_TRUE(GetState(*mSession, state));
    ASSERT_GT(state.size(), 100u);
    std::unique_ptr<NUVPPD> whole(Restore(*mSession));
    ASSERT_NE(nullptr, whole.get());

    const size_t cuts[] = {state.size() - 1, state.size() - 4, state.size() / 2, 16, 12, 11, 4, 0};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(PutState(*mSession, state.substr(0, cut)));
        EXPECT_EQ(nullptr, Restore(*mSession));
    }

    // The XML document itself cut in half.
    ASSERT_TRUE(PutState(*mSession, state));
    CFDataRef item = NULL;
    ASSERT_EQ(noErr, PMTicketGetCFData(mSession->PrintSettings(), kPMTopLevel, kPMTopLevel, GetBundleID(), &item));
    CFHolder half(CFDataCreate(kCFAllocatorDefault, CFDataGetBytePtr(item), CFDataGetLength(item) / 2));
    ASSERT_TRUE(PutItem(*mSession, half.as<CFDataRef>()));
    EXPECT_EQ(nullptr, Restore(*mSession));

    // A property list that is not data, and an item that is not data at all.
    CFHolder text(CFPropertyListCreateXMLData(kCFAllocatorDefault, CFSTR("not a state")));
    ASSERT_TRUE(PutItem(*mSession, text.as<CFDataRef>()));
    EXPECT_EQ(nullptr, Restore(*mSession));
    ASSERT_EQ(noErr, PMTicketSetCFString(mSession->PrintSettings(), GetBundleID(), GetBundleID(), CFSTR("x"), false));
    EXPECT_EQ(nullptr, Restore(*mSession));
}

// Damage the store's framing or the counts of its lists: no document, so the
// pane parses the PPD afresh.
TEST_F(SavedStateTest, ACorruptedStateRestoresNothing)
{
    std::string state;
    ASSERT_TRUE(GetState(*mSession, state));

    struct Damage {
        const char* what;
        std::string bytes;
    };
    auto patched = [&](size_t offset, UInt32 value) {
        std::string bytes = state;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = (char)((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    std::vector<Damage> damages = {
        {"magic", patched(0, 0x58585858)},
        {"item count", patched(8, 0xFFFFFFFF)},
        {"first value size", patched(24, 0x7FFFFFFF)},
        {"control count", WithNumber(state, kPPDStateControls, kPPDStateControls + 2, 5000)},
        {"negative control count", WithNumber(state, kPPDStateControls, kPPDStateControls + 2, -3)},
        {"group count", WithNumber(state, kPPDStateGroups, kPPDStateGroups + 2, 1001)},
        {"page count", WithNumber(state, kPPDStatePages, kPPDStatePages + 2, 0x7FFFFFFF)},
        {"shortcut count", WithNumber(state, 'StCt', 6000, 100000)},
        {"popup item count", WithNumber(state, 'PCIC', kPPDStateControls + 1, 0x40000000)},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        ASSERT_FALSE(damage.bytes.empty());
        ASSERT_TRUE(PutState(*mSession, damage.bytes));
        EXPECT_EQ(nullptr, Restore(*mSession));
    }
}

// Bytes flipped all over the store: whatever comes back is a whole, valid
// document or nothing, and nothing is read out of bounds.
TEST_F(SavedStateTest, FlippedBytesNeverBreakTheRestore)
{
    std::string state;
    ASSERT_TRUE(GetState(*mSession, state));
    size_t stride = state.size() / 400 + 1;
    int restored = 0;
    for (size_t offset = 0; offset < state.size(); offset += stride) {
        std::string bytes = state;
        bytes[offset] = (char)(bytes[offset] ^ 0xA5);
        ASSERT_TRUE(PutState(*mSession, bytes));
        std::unique_ptr<NUVPPD> document(Restore(*mSession));
        if (document != NULL) {
            ++restored;
            EXPECT_TRUE(document->IsValidPPD());
            EXPECT_NE(nullptr, document->GetControls());
            Describe(*document);
        }
    }
    // Most flips land in values, which a restore cannot tell from real ones.
    EXPECT_GT(restored, 0);
}

// More controls than a saved state can hold: the state is left out without
// an error, and the state of the earlier document goes with it, so that the
// next dialog parses this PPD afresh instead of restoring another one.
TEST_F(SavedStateTest, ADocumentBeyondTheStatesLimitsLeavesNoStateBehind)
{
    TempFolder folder;
    std::string kept = folder.Path() + "/job.plist";
    ASSERT_EQ(noErr, HarnessSavePrintSettings(mSession->Get(), kept.c_str()));

    std::string large = folder.Path() + "/large.ppd";
    ASSERT_TRUE(WriteFile(large, ManyControlsPPD(1200)));
    Session next(large);
    ASSERT_EQ(noErr, next.Status());
    ASSERT_EQ(noErr, HarnessLoadPrintSettings(next.Get(), kept.c_str()));
    ASSERT_TRUE(next.HasItem(GetBundleID()));

    std::unique_ptr<NUVPPD> document(SetupPPD(next.Get(), GetBundleID()));
    ASSERT_NE(nullptr, document.get());
    ASSERT_TRUE(document->IsValidPPD());
    {
        PPDXDisplayOptionScope all(kDisplayAll);
        ASSERT_EQ(1200u, document->GetControls()->ControlCount());
    }
    PrintSettingsTicket settings(next.Get());
    CFHolder key(CreatePostscriptDataFileKey());
    NUVJobTicket writer(&settings, key.as<CFStringRef>());
    CFHolder url(PPDURL(next));
    EXPECT_FALSE(writer.SavePPD(document.get(), GetBundleID(), url.as<CFURLRef>()));
    EXPECT_TRUE(writer.StateLeftOut());
    EXPECT_EQ(noErr, writer.LastError());
    EXPECT_FALSE(next.HasItem(GetBundleID()));
    EXPECT_EQ(nullptr, Restore(next));
}

// What a save of the state leaves under the bundle identifier: the item's
// bytes, whether it is locked, and whether there is one at all.
struct StateItem {
    bool present = false;
    bool locked = false;
    std::string bytes;
};

StateItem ItemOf(Session& session)
{
    StateItem item;
    CFDataRef data = NULL;
    if (PMTicketGetCFData(session.PrintSettings(), kPMTopLevel, kPMTopLevel, GetBundleID(), &data) != noErr)
        return item;
    item.present = true;
    item.bytes.assign((char const*)CFDataGetBytePtr(data), (size_t)CFDataGetLength(data));
    Boolean locked = false;
    PMTicketGetLockedState(session.PrintSettings(), kPMTopLevel, kPMTopLevel, GetBundleID(), &locked);
    item.locked = locked;
    return item;
}

// The two documents a save meets: one that fits the state's record (the
// largest fixture, its values changed) and one beyond its limits.
class StateOutcomeTest : public SavedStateTest {
protected:
    void SetUp() override
    {
        SavedStateTest::SetUp();
        if (HasFatalFailure())
            return;
        mLarge = mFolder.Path() + "/large.ppd";
        ASSERT_TRUE(WriteFile(mLarge, ManyControlsPPD(1200)));
        Session large(mLarge);
        ASSERT_EQ(noErr, large.Status());
        mLargeDocument.reset(SetupPPD(large.Get(), GetBundleID()));
        ASSERT_NE(nullptr, mLargeDocument.get());
        ASSERT_TRUE(mLargeDocument->IsValidPPD());
    }
    void TearDown() override { HarnessPlanAllocations(nullptr); }

    enum Earlier { kNoEarlier, kEarlier, kLockedEarlier };
    struct Outcome {
        bool result;
        OSStatus error;
        bool leftOut;
        StateItem item;
        // Steps of the plan the save did not take.
        UInt32 planLeft;
    };

    // A new session on the document's PPD whose ticket holds the given
    // earlier state, and what a save of the document with the allocation
    // plan (NULL: none) makes of it.
    Outcome SaveWith(bool large, Earlier earlier, char const* plan)
    {
        Session session(large ? mLarge : LargestFixturePPD());
        EXPECT_EQ(noErr, session.Status());
        if (earlier != kNoEarlier) {
            CFHolder data(CFDataCreate(kCFAllocatorDefault, (UInt8 const*)kEarlierState, (CFIndex)strlen(kEarlierState)));
            EXPECT_EQ(noErr, PMTicketSetCFData(session.PrintSettings(), GetBundleID(), GetBundleID(),
                                               data.as<CFDataRef>(), earlier == kLockedEarlier));
        }
        PrintSettingsTicket settings(session.Get());
        CFHolder key(CreatePostscriptDataFileKey());
        NUVJobTicket writer(&settings, key.as<CFStringRef>());
        CFHolder url(PPDURL(session));
        HarnessPlanAllocations(plan);
        Outcome outcome;
        outcome.result = writer.SavePPD(large ? mLargeDocument.get() : mDocument.get(), GetBundleID(), url.as<CFURLRef>());
        outcome.planLeft = HarnessPendingAllocationFailures();
        HarnessPlanAllocations(nullptr);
        outcome.error = writer.LastError();
        outcome.leftOut = writer.StateLeftOut();
        outcome.item = ItemOf(session);
        if (outcome.result) {
            // What was saved is this document's state.
            std::unique_ptr<NUVPPD> restored(Restore(session));
            EXPECT_NE(nullptr, restored.get());
        }
        return outcome;
    }

    static constexpr char const* kEarlierState = "an earlier document's state";
    TempFolder mFolder;
    std::string mLarge;
    std::unique_ptr<NUVPPD> mLargeDocument;
};

// The answers of a save say what it did: saved; left out with no earlier
// state behind; not saved because a locked earlier state stays; or failed
// (no memory), the ticket as it was. Only the second is a state left out.
TEST_F(StateOutcomeTest, TheAnswersOfASaveSayWhatItDid)
{
    enum After { kNone, kKept, kSaved };
    struct Case {
        char const* what;
        bool large;
        Earlier earlier;
        char const* plan;
        bool result;
        OSStatus error;
        bool leftOut;
        After after;
    } const cases[] = {
        {"fits", false, kNoEarlier, NULL, true, noErr, false, kSaved},
        {"fits, over an earlier state", false, kEarlier, NULL, true, noErr, false, kSaved},
        {"fits, the earlier state locked", false, kLockedEarlier, NULL, false, kPMItemIsLocked, false, kKept},
        {"beyond the limits", true, kNoEarlier, NULL, false, noErr, true, kNone},
        {"beyond the limits, over an earlier state", true, kEarlier, NULL, false, noErr, true, kNone},
        {"beyond the limits, the earlier state locked", true, kLockedEarlier, NULL, false, kPMItemIsLocked, false, kKept},
        {"no memory for the store", false, kEarlier, "x", false, memFullErr, false, kKept},
        {"no memory for the first item", false, kEarlier, ".x", false, memFullErr, false, kKept},
        {"beyond the limits, no memory for the store", true, kEarlier, "x", false, memFullErr, false, kKept},
        {"beyond the limits, no memory for the first item", true, kEarlier, ".x", false, memFullErr, false, kKept},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome const outcome = SaveWith(c.large, c.earlier, c.plan);
        EXPECT_EQ(c.result, outcome.result);
        EXPECT_EQ(c.error, outcome.error);
        EXPECT_EQ(c.leftOut, outcome.leftOut);
        EXPECT_EQ(c.after != kNone, outcome.item.present);
        EXPECT_EQ(c.after == kKept, outcome.item.bytes == kEarlierState);
        EXPECT_EQ(c.after == kKept && c.earlier == kLockedEarlier, outcome.item.locked);
    }
}

// Whichever allocation fails on the way, of either document, the save
// either still succeeds or fails with memFullErr and leaves the earlier
// state as it was: no memory never reads as a state left out.
TEST_F(StateOutcomeTest, NoAllocationThatFailsReadsAsAStateLeftOut)
{
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "beyond the limits" : "fits");
        // The allocations a save makes, counted through a plan that fails none.
        std::string const counter(1 << 16, '.');
        Outcome const plain = SaveWith(large, kEarlier, counter.c_str());
        ASSERT_EQ(!large, plain.result);
        UInt32 const made = (UInt32)counter.size() - plain.planLeft;
        ASSERT_GT(made, 2u);
        // Each of the first and last allocations, and a spread between.
        std::vector<UInt32> failing;
        UInt32 const stride = made / 64 + 1;
        for (UInt32 k = 0; k < made; ++k)
            if (k < 16 || k + 16 >= made || k % stride == 0)
                failing.push_back(k);
        int failed = 0;
        for (UInt32 k : failing) {
            SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << made);
            std::string const plan = std::string(k, '.') + "x";
            Outcome const outcome = SaveWith(large, kEarlier, plan.c_str());
            EXPECT_FALSE(outcome.leftOut);
            if (outcome.result) {
                EXPECT_EQ(noErr, outcome.error);
                EXPECT_TRUE(outcome.item.present && outcome.item.bytes != kEarlierState);
            } else {
                ++failed;
                EXPECT_EQ(memFullErr, outcome.error);
                EXPECT_EQ(kEarlierState, outcome.item.bytes);
            }
        }
        EXPECT_GT(failed, 0);
    }
}

TEST(SetupPPDTest, AcceptedNamesGiveAModelAndOthersADocumentWithout)
{
    ASSERT_NE(nullptr, ImageShiftBundle());
    TempFolder folder;
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {{"ARDEX.PPD", true}, {"ARDEXC.PPD", true}, {"OTHER.PPD", false}, {"ardex.ppd", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ppd = PPDNamed(folder, c.name);
        ASSERT_FALSE(ppd.empty());
        Session session(ppd);
        ASSERT_EQ(noErr, session.Status());
        std::unique_ptr<NUVPPD> document(SetupPPD(session.Get(), GetBundleID()));
        ASSERT_NE(nullptr, document.get());
        EXPECT_EQ(c.accepted, document->IsValidPrinterName());
        if (c.accepted) {
            EXPECT_TRUE(document->IsValidPPD());
            ASSERT_NE(nullptr, document->GetControls());
            EXPECT_FALSE(document->GetControls()->Empty());
            EXPECT_TRUE(document->ParseOrphans());
            EXPECT_TRUE(document->ParseHidden());
        } else {
            EXPECT_EQ(nullptr, document->GetControls());
        }
    }
}

TEST(SetupPPDTest, NoPPDFileGivesNoDocument)
{
    ASSERT_NE(nullptr, ImageShiftBundle());
    Session none("");
    ASSERT_EQ(noErr, none.Status());
    EXPECT_EQ(nullptr, SetupPPD(none.Get(), GetBundleID()));
    // A description URL that names no file.
    Session missing("/tmp/nuv-job-no-such-folder/missing.ppd");
    ASSERT_EQ(noErr, missing.Status());
    EXPECT_EQ(nullptr, SetupPPD(missing.Get(), GetBundleID()));
    EXPECT_EQ(nullptr, SetupPPD(NULL, GetBundleID()));
}

TEST(SharedPPDRegistry, HoldsOneReferencePerEntryAndGivesEveryOneBack)
{
    _PARSE_OPTIONS_ options = kParseAll;
    NUVPPD* first = new NUVPPD(options);
    NUVPPD* second = new NUVPPD(options);
    // Each owner keeps one reference of its own.
    first->Retain();
    second->Retain();

    EXPECT_EQ(nullptr, GetSharedPPDManager());
    EXPECT_FALSE(InstallSharedPPDManager(NULL));
    ASSERT_TRUE(InstallSharedPPDManager(first));
    ASSERT_TRUE(InstallSharedPPDManager(second));

    // The last one listed is handed out, with one reference for the taker.
    NUVPPD* shared = GetSharedPPDManager();
    EXPECT_EQ(second, shared);
    EXPECT_FALSE(shared->Release());

    ReleasePPDManager();
    EXPECT_EQ(nullptr, GetSharedPPDManager());
    ReleasePPDManager(); // nothing left to give back

    // Only the owners' references are left: one release each deletes them.
    EXPECT_TRUE(first->Release());
    EXPECT_TRUE(second->Release());

    // A document nobody else holds goes with the registry.
    NUVPPD* lone = new NUVPPD(options);
    ASSERT_TRUE(InstallSharedPPDManager(lone));
    ReleasePPDManager();
    EXPECT_EQ(nullptr, GetSharedPPDManager());
}

TEST(PPDLookups, ScrollPanesOfPagesAndDisplayNamesOfPopupItems)
{
    ASSERT_NE(nullptr, ImageShiftBundle());
    Session session(LargestFixturePPD());
    std::unique_ptr<NUVPPD> document(SetupPPD(session.Get(), GetBundleID()));
    ASSERT_NE(nullptr, document.get());
    ASSERT_TRUE(document->IsValidPrinterName());

    PPDXScrollPane* pane = (PPDXScrollPane*)1;
    EXPECT_TRUE(GetScrollPane(*document, "NVPPArdex", pane));
    ASSERT_NE(nullptr, pane);
    EXPECT_STREQ("NVPPArdexPrint", pane->Keyword());
    pane = (PPDXScrollPane*)1;
    EXPECT_FALSE(GetScrollPane(*document, "NVPPAdmin", pane)); // a page without a pane
    EXPECT_EQ(nullptr, pane);
    pane = (PPDXScrollPane*)1;
    EXPECT_FALSE(GetScrollPane(*document, "NVPPArd", pane)); // names match exactly
    EXPECT_EQ(nullptr, pane);

    PPDXPopupControl* popup = document->GetControls()->FindPopup("*NVBrightness", true);
    ASSERT_NE(nullptr, popup);
    ASSERT_EQ(3, popup->ItemCount());
    CFHolder name(CFStringCreateMutable(kCFAllocatorDefault, 0));
    CFMutableStringRef text = (CFMutableStringRef)name.get();
    EXPECT_TRUE(GetPPDPopupItemDisplayNameAsCFString(popup, 1, text));
    EXPECT_EQ("Dunkler", ToUTF8(text));
    EXPECT_TRUE(GetPPDPopupItemDisplayNameAsCFString(popup, 3, text));
    EXPECT_EQ("Heller", ToUTF8(text));
    for (long index : {0L, 4L, -1L}) {
        CFStringReplaceAll(text, CFSTR("left over"));
        EXPECT_FALSE(GetPPDPopupItemDisplayNameAsCFString(popup, index, text)) << index;
        EXPECT_EQ(0, CFStringGetLength(text)) << index;
    }
    CFStringReplaceAll(text, CFSTR("left over"));
    EXPECT_FALSE(GetPPDPopupItemDisplayNameAsCFString(NULL, 1, text));
    EXPECT_EQ(0, CFStringGetLength(text));
    EXPECT_FALSE(GetPPDPopupItemDisplayNameAsCFString(popup, 1, NULL));
}
