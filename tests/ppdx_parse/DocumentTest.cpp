// The document base and the document: the "*PCFileName" check, validity,
// the reference count, saving and rebuilding from a Settings store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PPDFile.h"
#include "PPDTestSupport.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXProperty.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "PPDXSpecialOption.h"
#include "Settings.h"
#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"

using namespace ppdtest;

namespace {

// Returns the bare result of the static name check for one path and one list of names. The URL and
// the array are both created for this call and released here, so callers have nothing to free.
bool Check(std::string const& path, std::vector<char const*> const& names)
{
    CFArrayRef list = Names(names);
    CFURLRef url = URL(path);
    bool ok = PPDX::ValidateFileName(url, list, NULL);
    CFRelease(url);
    CFRelease(list);
    return ok;
}

} // namespace

// The sample's entry reads ARDEX.PPD. A listed name passes when it occurs anywhere in that value,
// so RDEX.PPD and PPD pass, while ARDEX.PPDX is longer than the value and ardex.ppd differs in
// case.
TEST(DocumentTest, PCFileNameCheck)
{
    std::string sample = Fixture("ArdexSample.ppd");
    struct Case {
        char const* name;
        bool passes;
    } const cases[] = {
        {"ARDEX.PPD", true}, {"RDEX.PPD", true}, {"ARDEX", true}, {"PPD", true},
        {"ardex.ppd", false}, {"ARDEX.PPDX", false}, {"OTHER.PPD", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.passes, Check(sample, {c.name})) << c.name;
    EXPECT_TRUE(Check(sample, {"OTHER.PPD", "ARDEX.PPD"}));
    EXPECT_FALSE(Check(sample, {})); // an empty list accepts nothing
    // No list: no check, the file is not even opened.
    EXPECT_TRUE(PPDX::ValidateFileName(NULL, NULL, NULL));
    EXPECT_FALSE(Check("/nonexistent/file.ppd", {"ARDEX.PPD"}));
}

TEST(DocumentTest, PCFileNameWindow)
{
    // Blanks and tabs after the colon are skipped.
    TempFile tabs("*PPD-Adobe: \"4.3\"\n*PCFileName:\t \t \"ARDEX.PPD\"\n");
    EXPECT_TRUE(Check(tabs.Path(), {"ARDEX.PPD"}));
    // Only the first 4096 bytes are looked at.
    TempFile late("*PPD-Adobe: \"4.3\"\n" + std::string(4100, '%') + "\n*PCFileName: \"ARDEX.PPD\"\n");
    // The header line takes 18 bytes, so after 4100 percent signs and a line end the entry starts
    // at offset 4119, past the window.
    EXPECT_FALSE(Check(late.Path(), {"ARDEX.PPD"}));
    // An entry cut by the 4096-byte limit: the window ends with the bytes read.
    std::string head = "*PPD-Adobe: \"4.3\"\n";
    // The head has 18 bytes and this part 17, so 4061 percent signs make exactly 4096 and the D of
    // ARD is the last byte in the window. The filler stands on the same line as the entry, so the
    // keyword is found even when it does not begin a line.
    std::string entry = "*PCFileName: \"ARD";
    std::string cut = head + std::string(4096 - head.size() - entry.size(), '%') + entry + "EX.PPD\"\n";
    TempFile edge(cut);
    EXPECT_TRUE(Check(edge.Path(), {"ARD"}));
    EXPECT_FALSE(Check(edge.Path(), {"ARDEX"}));
    // A keyword right at the end of a short file.
    TempFile tiny("*PCFileName");
    // The text stops after the 11 bytes of the keyword, with no colon or value, so the search for
    // a value must end with the data.
    EXPECT_FALSE(Check(tiny.Path(), {"A"}));
}

TEST(DocumentTest, RefusedNameBuildsNothing)
{
    CFArrayRef list = Names({"OTHER.PPD"});
    NUVPPD* ppd = ParseFile(Fixture("ArdexSample.ppd"), kParseAll, list);
    EXPECT_FALSE(ppd->IsValidPrinterName());
    EXPECT_FALSE(ppd->IsValidPPD());
    // The getters give null here and not empty lists, so callers have to look at
    // IsValidPrinterName() before they walk a model.
    EXPECT_EQ(nullptr, ppd->GetControls());
    EXPECT_EQ(nullptr, ppd->GetShortcuts());
    // The refusal shows in the validity flags; no error code is recorded for it.
    EXPECT_TRUE(Errors(ppd).empty());
    Settings store;
    EXPECT_TRUE(ppd->Save(store)); // no model, no shortcut list: the header only
    delete ppd;
    CFRelease(list);
}

// The constructor that takes just parse options makes a model without reading a file. The lists
// exist, in contrast to a refused document, and codes 25, 26 and 27 are absent because no parse
// has run.
TEST(DocumentTest, DocumentWithoutFile)
{
    NUVPPD ppd(kParseAll);
    ASSERT_NE(nullptr, ppd.GetControls());
    ASSERT_NE(nullptr, ppd.GetGroups());
    ASSERT_NE(nullptr, ppd.GetProperties());
    EXPECT_TRUE(Errors(&ppd).empty());
    Settings store;
    EXPECT_TRUE(ppd.Save(store));
}

// A new document starts with no extra references: two Retain() calls are balanced by two Release()
// calls, and the second one deletes the object and says so by returning true. The document
// therefore has to come from new, and ppd must not be used afterwards.
TEST(DocumentTest, ReferenceCount)
{
    NUVPPD* ppd = new NUVPPD(kParseAll);
    ppd->Retain();
    ppd->Retain();
    EXPECT_FALSE(ppd->Release());
    EXPECT_TRUE(ppd->Release()); // deletes it
    // A static call, which needs no document and so may follow the deletion.
    EXPECT_EQ(7, PPDX::PPDXManagerVersion());
}

TEST(DocumentTest, ValidityFollowsFatalErrors)
{
    // The page line has no name, which gives code 4, and it leaves the model without pages, groups
    // and controls, which gives 25, 26 and 27.
    std::string text = Header() + "*%NUVPropPage :x\n";
    NUVPPD* ppd = ParseText(text);
    EXPECT_TRUE(ppd->IsValidPPD()); // 4, 25, 26, 27: none fatal
    // The switch works on errors already recorded: the same document turns invalid without a
    // second parse.
    ppd->AllErrorsFatal(true);
    EXPECT_FALSE(ppd->IsValidPPD());
    delete ppd;
}

TEST(DocumentTest, StoreWithoutHeaderItemIsRejected)
{
    NUVPPD* parsed = ParseFile(Fixture("ArdexSample.ppd"));
    Settings store;
    ASSERT_TRUE(parsed->Save(store));
    delete parsed;
    // Takes away the item stored under 1000 and 1001. The rest of the saved state stays in the
    // store, yet the rebuild must refuse it as a whole.
    ASSERT_EQ(noErr, store.Remove(1000, 1001));
    CFURLRef url = URL(Fixture("ArdexSample.ppd"));
    NUVPPD rebuilt(store, url, NULL);
    CFRelease(url);
    EXPECT_FALSE(rebuilt.IsValidPPD());
    // No list of names was given, so the name check passes and it is the store that makes the
    // document invalid.
    EXPECT_TRUE(rebuilt.IsValidPrinterName());
    EXPECT_EQ(nullptr, rebuilt.GetControls());
    EXPECT_EQ(nullptr, rebuilt.PCFileName());
}

TEST(DocumentTest, StoreNameCheckUsesTheFile)
{
    NUVPPD* parsed = ParseFile(Fixture("ArdexSample.ppd"));
    Settings store;
    ASSERT_TRUE(parsed->Save(store));
    delete parsed;
    CFURLRef url = URL(Fixture("ArdexSample.ppd"));
    CFArrayRef good = Names({"ARDEX.PPD"});
    CFArrayRef bad = Names({"OTHER.PPD"});
    NUVPPD accepted(store, url, good);
    EXPECT_TRUE(accepted.IsValidPPD());
    EXPECT_STREQ("ARDEX.PPD", accepted.PCFileName());
    EXPECT_STREQ("ISOLatin1", accepted.LanguageEncoding());
    NUVPPD refused(store, url, bad);
    EXPECT_FALSE(refused.IsValidPrinterName());
    EXPECT_EQ(nullptr, refused.GetControls());
    // The store does hold an encoding, as the accepted document shows, but after a refused name
    // nothing is taken from it.
    EXPECT_EQ(nullptr, refused.LanguageEncoding());
    CFRelease(good);
    CFRelease(bad);
    CFRelease(url);
}

namespace {

// Turns a control into one line of text, so that two models can be compared as strings and a
// mismatch shows what differs. The common part comes first, then the values of the control's own
// class.
std::string Describe(PPDXControl* c)
{
    std::string out = std::to_string(c->Type()) + " " + (c->Keyword() ? c->Keyword() : "-") + " \"" +
                      UTF8(c->CFStringUserName()) + "\" parent=" +
                      (c->GetParent() && c->GetParent()->Keyword() ? c->GetParent()->Keyword() : "-") +
                      " visible=" + std::to_string(c->IsVisible());
    for (char const* f = c->FirstControlFlag(); f; f = c->NextControlFlag())
        out += std::string(" flag:") + f;
    // A secret note's text is not saved, so neither is the code made of it.
    PPDXJobNote* secret = dynamic_cast<PPDXJobNote*>(c);
    // PostScript(NULL) gives the length without writing; the second call below fills a buffer of
    // that size. The buffer has at least one byte, so data() is valid for a length of zero too.
    long length = secret && secret->IsSecret() ? 0 : c->PostScript(NULL);
    std::vector<unsigned char> ps((size_t)(length > 0 ? length : 1));
    if (length > 0)
        c->PostScript(ps.data());
    out += " ps=" + std::string((char*)ps.data(), (size_t)(length > 0 ? length : 0));
    if (PPDXPopupControl* p = dynamic_cast<PPDXPopupControl*>(c)) {
        out += " value=" + std::to_string(p->GetValue()) + " default=" + (p->GetDefaultKeyword() ? p->GetDefaultKeyword() : "-");
        for (_PopupItem* i = p->FirstItem(); i; i = p->NextItem())
            out += " [" + std::string(i->mKeyword ? (char const*)*i->mKeyword : "-") + "|" + UTF8(i->mLocalName) + "]";
    } else if (PPDXRangeControl* r = dynamic_cast<PPDXRangeControl*>(c)) {
        out += " range=" + std::to_string(r->MinVal()) + ".." + std::to_string(r->MaxVal()) + "/" +
               std::to_string(r->Increment()) + " value=" + std::to_string(r->GetValue());
    } else if (PPDXBooleanControl* b = dynamic_cast<PPDXBooleanControl*>(c)) {
        out += std::string(" value=") + (b->IsTrue() ? "T" : "F") + " default=" + (b->DefaultState() ? "T" : "F");
    } else if (PPDXJobNote* j = dynamic_cast<PPDXJobNote*>(c)) {
        out += " max=" + std::to_string(j->MaxLength()) + " flags=" + std::to_string(j->Flags()) +
               " default=" + (j->GetDefaultNotes() ? j->GetDefaultNotes() : "-");
    } else if (PPDXSpecialOption* s = dynamic_cast<PPDXSpecialOption*>(c)) {
        out += std::string(" value=") + (s->GetValue() ? (char const*)*s->GetValue() : "-");
    }
    return out;
}

// Every page, group, control and shortcut of a document, with their links.
std::vector<std::string> Model(NUVPPD& ppd)
{
    std::vector<std::string> out;
    // Orphans are left out of walks under the default display option, so the scope asks for
    // everything before the first walk.
    PPDXDisplayOptionScope all(kDisplayAll);
    // Next() takes no argument: the list remembers its own position, so it must not be walked
    // again inside its own loop.
    for (PPDXProperty* p = ppd.GetProperties()->First(); p; p = ppd.GetProperties()->Next())
        out.push_back(std::string("page ") + p->Keyword() + " \"" + UTF8(p->CFStringUserName()) + "\" " +
                      std::to_string(p->IsVisible()) + std::to_string(p->ShowInPrintProp()) +
                      std::to_string(p->ShowInApp()) + " pane=" +
                      (p->GetScrollDown() ? p->GetScrollDown()->Keyword() : "-"));
    for (PPDXGroup* g = ppd.GetGroups()->First(); g; g = ppd.GetGroups()->Next()) {
        std::string line = std::string("group ") + g->Keyword() + " \"" + UTF8(g->CFStringUserName()) + "\" parent=" +
                           (g->GetParent() ? g->GetParent()->Keyword() : "-");
        if (PPDXScrollPane* s = dynamic_cast<PPDXScrollPane*>(g)) {
            line += " pane:";
            for (PPDXGroup* r = s->RollDowns()->First(); r; r = s->RollDowns()->Next())
                line += std::string(" ") + r->Keyword();
        } else if (PPDXRollDown* r = dynamic_cast<PPDXRollDown*>(g)) {
            line += " rolldown:";
            CNTL_TYPE t;
            for (PPDXControl* c = r->Controls()->First(t); c; c = r->Controls()->Next(t))
                line += std::string(" ") + c->Keyword();
        }
        out.push_back(line);
    }
    CNTL_TYPE type;
    for (PPDXControl* c = ppd.GetControls()->First(type); c; c = ppd.GetControls()->Next(type))
        out.push_back(Describe(c));
    for (PPDXPopupControl* p = ppd.GetShortcuts()->First(); p; p = ppd.GetShortcuts()->Next())
        out.push_back(std::string("shortcut ") + p->Keyword());
    return out;
}

} // namespace

TEST(DocumentTest, SaveAndRebuildTheSample)
{
    NUVPPD* parsed = ParseFile(Fixture("ArdexSample.ppd"));
    ASSERT_TRUE(parsed->IsValidPPD());
    // Choices made before saving travel with the document.
    PPDXControls* controls = parsed->GetControls();
    // Popup values count from 1, so 2 picks the second item. The three controls are of different
    // classes, so a popup, a range and a Boolean value all go through the store.
    controls->FindPopup("*NVColorMode", true)->SetValue(2);
    controls->FindRangeControl("*NVImageFrontX", true)->SetValue(1250);
    controls->FindBoolean("*NVImageFlag", true)->SetValue(true);
    std::vector<std::string> before = Model(*parsed);
    Settings store;
    ASSERT_TRUE(parsed->Save(store));
    delete parsed;

    CFURLRef url = URL(Fixture("ArdexSample.ppd"));
    CFArrayRef names = Names({"ARDEX.PPD"});
    NUVPPD rebuilt(store, url, names);
    CFRelease(names);
    CFRelease(url);
    ASSERT_TRUE(rebuilt.IsValidPPD());
    std::vector<std::string> after = Model(rebuilt);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i], after[i]);
    // Keeps the comparison from passing on two nearly empty models.
    EXPECT_GT(before.size(), 40u);
    EXPECT_EQ(2, rebuilt.GetControls()->FindPopup("*NVColorMode", true)->GetValue());
    EXPECT_EQ(1250, rebuilt.GetControls()->FindRangeControl("*NVImageFrontX", true)->GetValue());

    // A rebuilt document has no converter: server names are made in the
    // system encoding and are not PPD text.
    PointerList items;
    _PopupItem* item = new _PopupItem;
    item->mKeyword = new CString("P1");
    item->mLocalName = CFStringCreateWithCString(kCFAllocatorDefault, "Profil 1", kCFStringEncodingMacRoman);
    items.PushBack(item);
    // Here 0x8E is e acute in Mac Roman, while <41> would be the letter A if the name were read as
    // PPD text; it must come through as four characters.
    PPDXPopupControl* popup =
        rebuilt.PPDCreatePopupMenu("RZTonalis", "*NVOutProfileBidi", "Profil <41> \x8e", items, new CString("P1"));
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ("Profil <41> \xc3\xa9", UTF8(popup->CFStringUserName()));
    EXPECT_STREQ("RZTonalis", popup->GetParent()->Keyword());
    // The default keyword P1 names the first item, hence value 1.
    EXPECT_EQ(1, popup->GetValue());
}

TEST(DocumentTest, StoreWithADamagedListIsNotValid)
{
    NUVPPD* parsed = ParseFile(Fixture("ArdexSample.ppd"));
    ASSERT_TRUE(parsed->IsValidPPD());
    Settings store;
    ASSERT_TRUE(parsed->Save(store));
    delete parsed;

    // A control count that no list can have, as a damaged ticket may bring.
    ASSERT_EQ(0, PPDStateAddSInt32(store, kPPDStateControls, PPDStateCountId(kPPDStateControls), 1 << 30));
    CFURLRef url = URL(Fixture("ArdexSample.ppd"));
    CFArrayRef names = Names({"ARDEX.PPD"});
    // The name check passes, as the file is the unchanged sample, so the rebuild can fail only on
    // the count of 1 << 30, that is 1073741824 controls.
    NUVPPD rebuilt(store, url, names);
    CFRelease(names);
    CFRelease(url);
    EXPECT_FALSE(rebuilt.IsValidPPD());
}

TEST(DocumentTest, ServerPopups)
{
    NUVPPD* ppd = ParseFile(Fixture("ArdexSample.ppd"));
    size_t errors = Errors(ppd).size();
    PointerList none;
    // A missing group on a document that keeps orphans: 29, the popup stays.
    PPDXPopupControl* orphan = ppd->PPDCreatePopupMenu("RZNoSuchGroup", "*NVLonely", "Lonely", none, NULL);
    ASSERT_NE(nullptr, orphan);
    EXPECT_EQ(nullptr, orphan->GetParent());
    EXPECT_EQ(errors + 1, Errors(ppd).size());
    EXPECT_EQ(29, Errors(ppd).back().code);
    // Reconciling finds orphan popups too, whatever the display option.
    NUVPPD::Options(kDisplayDefault);
    PointerList items;
    _PopupItem* a = new _PopupItem;
    a->mKeyword = new CString("A");
    items.PushBack(a);
    orphan->SetValue(0);
    PPDXPopupControl* orphanParsed = ppd->GetControls()->FindPopup("*NVOrphan", true);
    ASSERT_NE(nullptr, orphanParsed);
    orphanParsed->SetValue(1);
    EXPECT_TRUE(ppd->PPDReconcilePopupMenu("*NVOrphan", "Orphan", items, NULL));
    PointerList unused;
    // Reconciling works on popups: a keyword that belongs to a Boolean is refused just like one
    // that does not exist.
    EXPECT_FALSE(ppd->PPDReconcilePopupMenu("*NVCompOverprint", "x", unused, NULL)); // a Boolean
    EXPECT_FALSE(ppd->PPDReconcilePopupMenu("*NVNothing", "x", unused, NULL));
    delete ppd;
}

TEST(DocumentTest, DisplayOptionOperations)
{
    // The option is static and shared by documents and tests, so the sequence starts from a set
    // value. Hidden entries and orphans are independent parts: dropping orphans from kDisplayAll
    // leaves kDisplayIncludeHidden.
    NUVPPD::Options(kDisplayDefault);
    NUVPPD::IncludeHidden();
    NUVPPD::IncludeOrphans();
    EXPECT_EQ(kDisplayAll, NUVPPD::Options());
    NUVPPD::ExcludeOrphans();
    EXPECT_EQ(kDisplayIncludeHidden, NUVPPD::Options());
    NUVPPD::ExcludeHidden();
    EXPECT_EQ(kDisplayDefault, NUVPPD::Options());
}

TEST(DocumentTest, RestoreReadsValuesBack)
{
    NUVPPD* ppd = ParseFile(Fixture("ArdexSample.ppd"));
    PPDXPopupControl* mode = ppd->GetControls()->FindPopup("*NVColorMode", true);
    PPDXRangeControl* copies = ppd->GetControls()->FindRangeControl("*NVCopies", true);
    mode->SetValue(3);
    copies->SetValue(12);
    Settings store;
    ASSERT_TRUE(ppd->Save(store));
    // Overwrites both values after the save, so that the 3 and the 12 found later can only come
    // from the store.
    mode->SetValue(1);
    copies->SetValue(1);
    NUVPPD::Options(kDisplayDefault);
    EXPECT_TRUE(ppd->Restore(store));
    EXPECT_EQ(3, mode->GetValue());
    EXPECT_EQ(12, copies->GetValue());
    // Restore() must leave the shared display option as the caller set it.
    EXPECT_EQ(kDisplayDefault, NUVPPD::Options());
    FSSpec spec;
    EXPECT_TRUE(ppd->GetFileSpec(spec));
    NUVPPD* again = ParseFile(Fixture("ArdexSample.ppd"));
    EXPECT_TRUE(*ppd == *again);
    delete again;
    delete ppd;
}

namespace {

// What a document made from a file shows of how the file was read.
struct Outcome {
    bool validName;
    bool validPPD;
    std::vector<Error> errors;
    bool operator==(Outcome const& o) const
    {
        return validName == o.validName && validPPD == o.validPPD && errors == o.errors;
    }
};

// Goes through ParseErrors(), so the codes 25, 26 and 27 of an empty model are dropped and an
// unreadable file shows a single error.
Outcome OutcomeOf(NUVPPD& ppd)
{
    return {ppd.IsValidPrinterName(), ppd.IsValidPPD(), ParseErrors(&ppd)};
}

// Returns the target path on success and an empty string on failure, so it can be used inside
// ASSERT_NE. An existing target is overwritten, which the end of the next test needs. The paths
// are put in single quotes and must not contain one.
std::string CopyOf(std::string const& from, std::string const& to)
{
    std::string command = "cp '" + from + "' '" + to + "'";
    return system(command.c_str()) == 0 ? to : "";
}

} // namespace

// Every kind of entry a PPD's URL or FSSpec may name: with an
// accepted name the check and the parse read the file once, and the
// document is the one made without the check; a file that cannot be read
// refuses the name, and without names the parse reports it unreadable; so
// does a restore from a state saved for the file. A FIFO or a device is
// never opened for reading.
// A file that goes away after its FSSpec was made is missing; one
// that changes between two documents is read anew.
TEST(DocumentTest, EveryKindOfFileGivesTheSameDocumentWithAndWithoutTheCheck)
{
    // mkdtemp() writes the final name into this array, so it must be modifiable, and dir is copied
    // from it only after the call.
    char pattern[] = "/tmp/ppdx-files-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string const dir = pattern;
    std::string const sample = Fixture("ArdexSample.ppd");
    ASSERT_NE("", CopyOf(sample, dir + "/file.ppd"));
    ASSERT_NE("", CopyOf(sample, dir + "/locked.ppd"));
    ASSERT_NE("", CopyOf(sample, dir + "/going.ppd"));
    ASSERT_EQ(0, chmod((dir + "/locked.ppd").c_str(), 0));
    ASSERT_EQ(0, mkdir((dir + "/folder.ppd").c_str(), 0755));
    ASSERT_EQ(0, symlink("file.ppd", (dir + "/link.ppd").c_str()));
    ASSERT_EQ(0, symlink("nowhere.ppd", (dir + "/dangling.ppd").c_str()));
    ASSERT_EQ(0, mkfifo((dir + "/fifo.ppd").c_str(), 0600));
    ASSERT_EQ(0, symlink("/dev/null", (dir + "/device.ppd").c_str()));
    // Held open for writing, so that opening the FIFO for reading would not
    // wait but succeed.
    int writer = open((dir + "/fifo.ppd").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_LE(0, writer);
    bool const root = geteuid() == 0;

    // The three possible outcomes. The sample parses with one error that is not fatal; a refusal
    // clears both flags and records nothing; an unreadable file keeps a valid name, because no
    // name was checked, and has one fatal error.
    Outcome const parsed = {true, true, {{29, false, "*NVOrphan"}}};
    Outcome const refused = {false, false, {}};
    Outcome const unreadable = {true, false, {{kPPDXErrCannotReadFile, true, ""}}};
    struct Case {
        char const* name;
        Outcome withNames;
        Outcome withoutNames;
    } const cases[] = {
        {"file.ppd", parsed, parsed},
        {"link.ppd", parsed, parsed},
        {"folder.ppd", refused, unreadable},
        {"missing.ppd", refused, unreadable},
        {"dangling.ppd", refused, unreadable},
        // Root reads a file without read permission all the same.
        {"locked.ppd", root ? parsed : refused, root ? parsed : unreadable},
        {"fifo.ppd", refused, unreadable},
        {"device.ppd", refused, unreadable},
    };
    CFArrayRef names = Names({"ARDEX.PPD"});
    CFArrayRef others = Names({"OTHER.PPD"});
    // A state saved for the sample, restored over each entry.
    Settings saved;
    {
        CFURLRef url = URL(dir + "/file.ppd");
        NUVPPD sample(url, kParseAll, NULL);
        ASSERT_TRUE(sample.Save(saved));
        CFRelease(url);
    }
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name;
        CFURLRef url = URL(path);
        NUVPPD checked(url, kParseAll, names);
        NUVPPD plain(url, kParseAll, NULL);
        EXPECT_EQ(c.withNames, OutcomeOf(checked)) << Describe(Errors(&checked));
        EXPECT_EQ(c.withoutNames, OutcomeOf(plain)) << Describe(Errors(&plain));
        // Model() dereferences the control list, which is null after a refused name, so models are
        // compared just for entries that parse.
        if (c.withNames.validPPD) {
            EXPECT_EQ(Model(plain), Model(checked));
        }
        // This list refuses each entry, for one of two reasons: the readable files carry another
        // name, and the others cannot be read.
        NUVPPD other(url, kParseAll, others);
        EXPECT_EQ(refused, OutcomeOf(other));
        // The same through the check on its own and a restore.
        EXPECT_EQ(c.withNames.validName, PPDX::ValidateFileName(url, names, NULL));
        if (c.withNames.validPPD) {
            Settings store;
            ASSERT_TRUE(plain.Save(store));
            NUVPPD rebuilt(store, url, names);
            EXPECT_TRUE(rebuilt.IsValidPPD());
            EXPECT_EQ(Model(plain), Model(rebuilt));
            NUVPPD refusedRebuild(store, url, others);
            EXPECT_FALSE(refusedRebuild.IsValidPrinterName());
        }
        // The saved state is complete and the same for each entry, so the result depends on the
        // named file alone: a folder or a dangling link refuses the name although the state is
        // good.
        NUVPPD restored(saved, url, names);
        EXPECT_EQ(c.withNames.validName, restored.IsValidPrinterName());
        EXPECT_EQ(c.withNames.validPPD, restored.IsValidPPD());
        CFRelease(url);
    }

    EXPECT_EQ(0, close(writer));

    // Gone after its FSSpec was made.
    FSRef ref;
    FSSpec spec;
    std::string going = dir + "/going.ppd";
    // An FSRef can be made only for a file that exists, so the spec is taken first and the file
    // removed later.
    ASSERT_EQ(noErr, FSPathMakeRef((UInt8 const*)going.c_str(), &ref, NULL));
    ASSERT_EQ(noErr, FSGetCatalogInfo(&ref, kFSCatInfoNone, NULL, NULL, &spec, NULL));
    {
        NUVPPD before(spec, kParseAll, names);
        EXPECT_EQ(parsed, OutcomeOf(before));
    }
    ASSERT_EQ(0, unlink(going.c_str()));
    // The spec still names the old place. With names the missing file is a refusal; the same spec
    // without names gives the read error further down.
    NUVPPD goneChecked(spec, kParseAll, names);
    EXPECT_EQ(refused, OutcomeOf(goneChecked));
    {
        CFURLRef goneURL = URL(going);
        NUVPPD goneRestored(saved, goneURL, names);
        EXPECT_FALSE(goneRestored.IsValidPrinterName());
        EXPECT_FALSE(PPDX::ValidateFileName(goneURL, names, NULL));
        CFRelease(goneURL);
    }
    NUVPPD gonePlain(spec, kParseAll, NULL);
    EXPECT_EQ(unreadable, OutcomeOf(gonePlain)) << Describe(Errors(&gonePlain));

    // Changed between two documents: the second reads what is there now.
    std::string const changed = dir + "/changed.ppd";
    TempFile first(Header() + "*PCFileName: \"ARDEX.PPD\"\n*ModelName: \"First\"\n");
    ASSERT_NE("", CopyOf(first.Path(), changed));
    // One URL object serves the three versions of the file, so contents remembered for it would
    // show up as an old model name.
    CFURLRef url = URL(changed);
    {
        NUVPPD before(url, kParseAll, names);
        EXPECT_STREQ("First", before.ModelName());
    }
    TempFile second(Header() + "*PCFileName: \"ARDEX.PPD\"\n*ModelName: \"Second\"\n");
    ASSERT_NE("", CopyOf(second.Path(), changed));
    {
        NUVPPD after(url, kParseAll, names);
        EXPECT_STREQ("Second", after.ModelName());
    }
    TempFile renamed(Header() + "*PCFileName: \"OTHER.PPD\"\n*ModelName: \"Third\"\n");
    ASSERT_NE("", CopyOf(renamed.Path(), changed));
    {
        NUVPPD after(url, kParseAll, names);
        EXPECT_FALSE(after.IsValidPrinterName());
        EXPECT_EQ(nullptr, after.ModelName());
    }
    CFRelease(url);

    CFRelease(names);
    CFRelease(others);
    // The locked file goes too, since removing an entry needs write permission on the directory
    // and not on the file.
    std::string command = "rm -rf '" + dir + "'";
    EXPECT_EQ(0, system(command.c_str()));
}
