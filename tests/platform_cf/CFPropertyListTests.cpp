// XML property lists: round trips of every type and malformed documents.
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Tests the XML property list reader and writer by round trips, by fixed and damaged documents,
// and by comparing two readers. Parse runs one document through the reader and turns its error
// into a std::string; Wrap and Written put a body into a document, Written in the form the writer
// uses. For data elements, Encode and Decode work out the expected bytes independently, while
// ExpectReadBothWaysAlike needs no expected value: it reads with CFPropertyListCreateFromXMLData
// and NUVCFPropertyListCreateFromXMLDataPlain and demands equal objects or equal errors. Random
// input comes from fixed seeds, so a failure can be repeated.
CFDataRef DataOf(const std::string& s)
{
    return CFDataCreate(NULL, (const UInt8*)s.data(), s.size());
}

// The caller owns the returned list and must release it; NULL means that the document was refused.
// When error is given it is cleared first, so an empty string afterwards means that no error was
// reported. The CFString behind it is released here either way.
CFPropertyListRef Parse(const std::string& xml, CFOptionFlags opt, std::string* error)
{
    CFDataRef d = DataOf(xml);
    CFStringRef err = NULL;
    CFPropertyListRef p = CFPropertyListCreateFromXMLData(NULL, d, opt, &err);
    CFRelease(d);
    if (error) {
        error->clear();
        if (err) {
            char buf[512];
            CFStringGetCString(err, buf, sizeof buf, kCFStringEncodingUTF8);
            *error = buf;
        }
    }
    if (err)
        CFRelease(err);
    return p;
}

std::string Wrap(const std::string& body)
{
    // Has a DOCTYPE and keeps the body on the line of the plist tag. Both differ from what Written
    // gives, so a test can choose whether its document is in the writer's form.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Example//DTD PLIST 1.0//EN\" \"http://example.invalid/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" + body + "</plist>\n";
}

// A document in the writer's own words, as a saved state is written.
std::string Written(const std::string& body)
{
    // The body brings its own line breaks, as the closing tag follows it directly. A body without
    // a final line break therefore gives a document that differs slightly from the writer's.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "</plist>\n";
}

TEST(CFPropertyList, RoundTripOfEveryType)
{
    CFMutableDictionaryRef root = CFDictionaryCreateMutable(NULL, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(root, CFSTR("plain"), CFSTR("text"));
    // An XML reader turns a plain CR LF into LF, so this value survives only if the writer escapes
    // the CR. The < and & would start markup if they were written as they are.
    CFDictionarySetValue(root, CFSTR("escapes <&>\"'"), CFSTR("a < b && c > d\r\n\ttab"));
    // The last character lies above U+FFFF and takes two UTF-16 units, which must come out as one
    // character in the UTF-8 text.
    CFDictionarySetValue(root, CFSTR("non-ascii \u00E9\u65E5"), CFSTR("\u00FCber \u20AC \U0001F600"));
    CFDictionarySetValue(root, CFSTR("empty"), CFSTR(""));
    // 2147483648 is one more than a signed 32-bit integer holds. The smallest 64-bit value is
    // written as a subtraction because its digits alone do not fit a long long.
    SInt64 ints[] = { 0, -1, 2147483648LL, -9223372036854775807LL - 1 };
    CFMutableArrayRef numbers = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    for (SInt64 v : ints) {
        CFNumberRef n = CFNumberCreate(NULL, kCFNumberSInt64Type, &v);
        CFArrayAppendValue(numbers, n);
        CFRelease(n);
    }
    double reals[] = { 0.1, -2.5e-300, 1e300, INFINITY };
    for (double v : reals) {
        CFNumberRef n = CFNumberCreate(NULL, kCFNumberDoubleType, &v);
        CFArrayAppendValue(numbers, n);
        CFRelease(n);
    }
    CFDictionarySetValue(root, CFSTR("numbers"), numbers);
    CFDictionarySetValue(root, CFSTR("yes"), kCFBooleanTrue);
    CFDictionarySetValue(root, CFSTR("no"), kCFBooleanFalse);
    // A whole number of seconds: the form of date these documents use, such as
    // 2001-01-01T00:01:00Z, has no place for a fraction, so a fractional time would not come back
    // equal.
    CFDateRef date = CFDateCreate(NULL, 123456789.0);
    CFDictionarySetValue(root, CFSTR("date"), date);
    std::string bytes;
    // Taken modulo 256, steps of 7 reach every byte value within 256 steps, so these 300 bytes
    // cover them all, zero included.
    for (int i = 0; i < 300; i++)
        bytes.push_back((char)(i * 7));
    CFDataRef data = DataOf(bytes);
    CFDictionarySetValue(root, CFSTR("data"), data);
    CFDataRef empty = DataOf("");
    CFDictionarySetValue(root, CFSTR("emptydata"), empty);
    CFMutableArrayRef nest = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    CFMutableDictionaryRef inner = CFDictionaryCreateMutable(NULL, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFArrayAppendValue(nest, inner);
    CFArrayRef emptyArray = CFArrayCreate(NULL, NULL, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(nest, emptyArray);
    CFDictionarySetValue(root, CFSTR("nest"), nest);

    CFDataRef xml = CFPropertyListCreateXMLData(NULL, root);
    ASSERT_NE(xml, nullptr);
    CFStringRef err = NULL;
    CFPropertyListRef back = CFPropertyListCreateFromXMLData(NULL, xml, kCFPropertyListImmutable, &err);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(err, nullptr);
    EXPECT_TRUE(CFEqual(back, root));
    // Writing is deterministic (keys sorted).
    CFDataRef again = CFPropertyListCreateXMLData(NULL, back);
    // back is a different dictionary object from root, so equal bytes show that the output depends
    // on the contents and not on how the dictionary was built.
    EXPECT_TRUE(CFEqual(again, xml));

    CFRelease(again);
    CFRelease(back);
    CFRelease(xml);
    CFRelease(emptyArray);
    CFRelease(inner);
    CFRelease(nest);
    CFRelease(empty);
    CFRelease(data);
    CFRelease(date);
    CFRelease(numbers);
    CFRelease(root);
}

TEST(CFPropertyList, ReadsValuesAndMutability)
{
    std::string xml = Wrap("<dict><key>a</key><array><integer> 0x1F </integer><real>-1.5</real><string>&lt;&#233;&gt;</string>"
                           "<date>2001-01-01T00:01:00Z</date><data>aGVs\nbG8=</data></array>"
                           "<key>b</key><string/></dict>");
    CFPropertyListRef p = Parse(xml, kCFPropertyListImmutable, NULL);
    ASSERT_NE(p, nullptr);
    // a is borrowed from p, like each value taken out of it, and goes when p goes. That is why a
    // and s are fetched afresh after each new read below.
    CFArrayRef a = (CFArrayRef)CFDictionaryGetValue((CFDictionaryRef)p, CFSTR("a"));
    ASSERT_EQ(CFArrayGetCount(a), 5);
    int i = 0;
    // The text is 0x1F between blanks: blanks around the number are skipped and the hex form is
    // accepted, giving 31.
    CFNumberGetValue((CFNumberRef)CFArrayGetValueAtIndex(a, 0), kCFNumberIntType, &i);
    EXPECT_EQ(i, 31);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(a, 2), CFSTR("<\u00E9>")));
    EXPECT_EQ(CFDateGetAbsoluteTime((CFDateRef)CFArrayGetValueAtIndex(a, 3)), 60.0);
    CFDataRef d = (CFDataRef)CFArrayGetValueAtIndex(a, 4);
    EXPECT_EQ(std::string((const char*)CFDataGetBytePtr(d), CFDataGetLength(d)), "hello");
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue((CFDictionaryRef)p, CFSTR("b")), CFSTR("")));
    // Immutable: changes are refused.
    CFArrayAppendValue((CFMutableArrayRef)a, CFSTR("x"));
    EXPECT_EQ(CFArrayGetCount(a), 5);
    CFRelease(p);

    // The same text is read in three ways. Immutable keeps the array at 5 values; mutable
    // containers let it grow to 6, but the string inside keeps its 3 characters; with mutable
    // leaves as well, the string grows to 4. The casts change only the static type, so a refused
    // change leaves the object as it was.
    p = Parse(xml, kCFPropertyListMutableContainers, NULL);
    a = (CFArrayRef)CFDictionaryGetValue((CFDictionaryRef)p, CFSTR("a"));
    CFArrayAppendValue((CFMutableArrayRef)a, CFSTR("x"));
    EXPECT_EQ(CFArrayGetCount(a), 6);
    CFMutableStringRef s = (CFMutableStringRef)CFArrayGetValueAtIndex(a, 2);
    CFStringAppend(s, CFSTR("!"));
    EXPECT_EQ(CFStringGetLength(s), 3);  // leaves stay immutable
    CFRelease(p);

    p = Parse(xml, kCFPropertyListMutableContainersAndLeaves, NULL);
    a = (CFArrayRef)CFDictionaryGetValue((CFDictionaryRef)p, CFSTR("a"));
    s = (CFMutableStringRef)CFArrayGetValueAtIndex(a, 2);
    CFStringAppend(s, CFSTR("!"));
    EXPECT_EQ(CFStringGetLength(s), 4);
    CFRelease(p);

    // A bare top-level value (no <plist> element) is read too.
    p = Parse("<string>lone</string>", kCFPropertyListImmutable, NULL);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(CFEqual(p, CFSTR("lone")));
    CFRelease(p);
}

TEST(CFPropertyList, MalformedDocumentsGiveNullAndAnError)
{
    std::string deep;
    // 2000 levels of nesting, well formed and yet expected to be refused: a document this deep
    // must end in an error rather than use up the stack.
    for (int i = 0; i < 2000; i++) deep += "<array>";
    for (int i = 0; i < 2000; i++) deep += "</array>";
    // Documents with no list at all, keys and values out of step, tags crossed or misplaced,
    // numbers that do not parse or do not fit, bad dates, bad Base64, stray text and unknown
    // entities. The integer ending in 5809 is one below the smallest 64-bit value. The DOCTYPE
    // that defines its own entities is well-formed XML but is refused all the same, so nested
    // entities never expand into a result.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<?xml version=\"1.0\"?>",
        Wrap(""),
        Wrap("<dict><key>a</key></dict>"),
        Wrap("<dict><string>no key</string></dict>"),
        Wrap("<dict><key>a</key><key>b</key><string>x</string></dict>"),
        Wrap("<array><string>x</array></string>"),
        Wrap("<array><key>k</key></array>"),
        Wrap("<array>"),
        Wrap("<string>a</string><string>b</string>"),
        Wrap("<unknown/>"),
        Wrap("<string><string>x</string></string>"),
        Wrap("<integer>12abc</integer>"),
        Wrap("<integer></integer>"),
        Wrap("<integer>99999999999999999999999</integer>"),
        Wrap("<integer>-9223372036854775809</integer>"),
        Wrap("<real>1.5.5</real>"),
        Wrap("<real>1e99999</real>"),
        Wrap("<real></real>"),
        Wrap("<true>yes</true>"),
        Wrap("<date>yesterday</date>"),
        Wrap("<date>2001-13-01T00:00:00Z</date>"),
        Wrap("<data>!!!!</data>"),
        Wrap("<data>QQ=A</data>"),
        Wrap("<data>Q</data>"),
        Wrap("<dict>stray text<key>a</key><string>b</string></dict>"),
        Wrap("<plist><string>x</string></plist>"),
        Wrap("<string>bad &entity; here</string>"),
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><plist><string>&b;</string></plist>",
        Wrap(deep),
        std::string("<plist><string>\xFF\xFE</string></plist>"),
        std::string("<plist><string>a\0b</string></plist>", 30),
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml.size() > 400 ? xml.substr(0, 120) : xml);
        std::string error;
        CFPropertyListRef p = Parse(xml, kCFPropertyListMutableContainersAndLeaves, &error);
        EXPECT_EQ(p, nullptr);
        EXPECT_FALSE(error.empty());
        if (p)
            CFRelease(p);
    }
    // NULL input and an error string that is not asked for.
    EXPECT_EQ(CFPropertyListCreateFromXMLData(NULL, NULL, 0, NULL), nullptr);
    CFDataRef bad = DataOf(Wrap("<dict><key>a</key></dict>"));
    // A failing read may be given NULL for the error pointer; the reader must not try to store a
    // message there.
    EXPECT_EQ(CFPropertyListCreateFromXMLData(NULL, bad, 0, NULL), nullptr);
    CFRelease(bad);
}

TEST(CFPropertyList, ObjectsThatAreNotPropertyListsAreNotWritten)
{
    CFUUIDRef u = CFUUIDCreate(NULL);
    EXPECT_EQ(CFPropertyListCreateXMLData(NULL, u), nullptr);
    // The dictionary itself accepts a UUID as a key, since its callbacks take any CF object. The
    // writer must refuse it, as the keys of a property list are strings.
    const void* keys[] = { u };
    const void* values[] = { CFSTR("v") };
    CFDictionaryRef d = CFDictionaryCreate(NULL, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    EXPECT_EQ(CFPropertyListCreateXMLData(NULL, d), nullptr);
    EXPECT_FALSE(CFPropertyListIsValid(d, kCFPropertyListXMLFormat_v1_0));
    // A control character XML cannot carry.
    EXPECT_EQ(CFPropertyListCreateXMLData(NULL, CFSTR("bell\x07")), nullptr);
    CFRelease(d);
    CFRelease(u);
}

TEST(CFPropertyList, DeepCopyIsIndependent)
{
    CFPropertyListRef p = Parse(Wrap("<dict><key>a</key><array><string>x</string></array></dict>"), kCFPropertyListImmutable, NULL);
    ASSERT_NE(p, nullptr);
    CFMutableDictionaryRef copy = (CFMutableDictionaryRef)CFPropertyListCreateDeepCopy(NULL, p, kCFPropertyListMutableContainers);
    EXPECT_TRUE(CFEqual(copy, p));
    // Changing the inner array is what tells a deep copy from a shallow one: a shared array would
    // change in both, and the two would still be equal. It also shows that the copy can be changed
    // although p cannot.
    CFArrayAppendValue((CFMutableArrayRef)CFDictionaryGetValue(copy, CFSTR("a")), CFSTR("y"));
    EXPECT_FALSE(CFEqual(copy, p));
    CFRelease(copy);
    CFRelease(p);
}

// The bytes of a <data> element, or "(refused)" when the document does not
// read.
std::string DataText(const std::string& body, CFOptionFlags opt = kCFPropertyListImmutable)
{
    // The body goes in without escaping, so a test can pass character references, and a body that
    // breaks the XML also ends as (refused).
    CFPropertyListRef p = Parse(Wrap("<data>" + body + "</data>"), opt, NULL);
    if (p == NULL)
        return "(refused)";
    std::string bytes = CFGetTypeID(p) == CFDataGetTypeID()
                            ? std::string((const char*)CFDataGetBytePtr((CFDataRef)p), CFDataGetLength((CFDataRef)p))
                            : "(not data)";
    CFRelease(p);
    return bytes;
}

// `count` bytes of every value, drawn from rng.
std::string RandomBytes(std::mt19937& rng, size_t count)
{
    std::string bytes(count, '\0');
    for (char& b : bytes)
        b = (char)(rng() & 0xFF);
    return bytes;
}

// Base64 written the plain way: groups of four, padded, no blanks.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Encode(const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Up to three bytes fill 24 bits from the top, which are cut into four indexes of 6 bits.
        // For A alone v is 0x410000: the first two indexes are both 16, which is Q, and the two
        // missing bytes give = signs, so the result is QQ==.
        unsigned v = (unsigned char)bytes[i] << 16;
        if (i + 1 < bytes.size()) v |= (unsigned char)bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) v |= (unsigned char)bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// Base64 read the plain way, symbol by symbol: blanks dropped, padding only
// at the end completing a group, no group of one.
std::string Decode(const std::string& text)
{
    std::string symbols;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            symbols += c;
    }
    size_t pad = 0;
    // Counts the = signs at the very end only. One further in stays in symbols, is not in the
    // alphabet and is refused by the loop below: QQ==Q has a pad of 0 and fails there.
    while (pad < symbols.size() && symbols[symbols.size() - 1 - pad] == '=')
        pad++;
    // Padding may be left out, but if present it must complete the last group: QQ= has 3 symbols
    // and is refused, QQ== has 4 and passes. QQ without padding passes too.
    if (pad > 2 || (pad && symbols.size() % 4 != 0))
        return "(refused)";
    symbols.resize(symbols.size() - pad);
    // One symbol left over carries 6 bits, too few for a byte, so QUJDR is refused.
    if (symbols.size() % 4 == 1)
        return "(refused)";
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : symbols) {
        // strchr also finds the terminator, so a zero byte would come out as index 64; the test
        // for c == 0 keeps it out.
        const char* at = strchr(kAlphabet, c);
        if (c == 0 || at == NULL)
            return "(refused)";
        // acc holds the bits not yet written out and bits says how many there are. For QR the
        // indexes are 16 and 17: after the second, acc is 1041 with 12 bits, 1041 >> 4 is 65, an
        // A, and the 4 bits left over are dropped when the text ends.
        acc = (acc << 6) | (unsigned)(at - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += (char)(acc >> bits);
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

TEST(CFPropertyList, DataTextIsReadWhereverBlanksAndPaddingStand)
{
    // bytes is a std::string so that it can hold zero bytes, as AAAA needs. text goes into the XML
    // as it stands, so Q&#85;JD reads as QUJD once the character reference is resolved.
    struct Case {
        const char* text;
        std::string bytes;
    } const cases[] = {
        {"", ""},
        {"  \n\t ", ""},
        {"QQ==", "A"},
        {"QQ", "A"},
        {"QUI=", "AB"},
        {"QUI", "AB"},
        {"QUJD", "ABC"},
        {" Q U\nJ\tD\r\n", "ABC"},
        {"QUJDRA==", "ABCD"},
        {"QUJDRA= =", "ABCD"},
        {"QUJDRA\n==\n", "ABCD"},
        {"Q&#85;JD", "ABC"},
        {"//79", std::string("\xFF\xFE\xFD")},
        {"AAAA", std::string(3, '\0')},
        // Bits beyond the last whole byte are dropped, as they always were.
        {"QR==", "A"},
        {"Q", "(refused)"},
        {"QUJDR", "(refused)"},
        {"Q===", "(refused)"},
        {"QQ=", "(refused)"},
        {"=", "(refused)"},
        {"==", "(refused)"},
        {"QQ==QQ==", "(refused)"},
        {"QQ==Q", "(refused)"},
        {"QUJD====", "(refused)"},
        {"QU!D", "(refused)"},
        {"QUJD\xC3\xA9", "(refused)"},
        {"QUJ-", "(refused)"},
        {"QUJ_", "(refused)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DataText(c.text), c.bytes);
        // Mutable leaves ask the reader for a different kind of data object, so each text is read
        // that way as well.
        EXPECT_EQ(DataText(c.text, kCFPropertyListMutableContainersAndLeaves), c.bytes);
    }

    // Long data in lines of every length, read through expat's pieces, so
    // that groups of four are cut anywhere.
    std::mt19937 rng(99);
    // 48 bytes make exactly 64 symbols, and 47 and 49 lie on either side; 70001 leaves two bytes
    // over and so ends in one =. Of the line widths only 1 and 3 put line breaks inside groups of
    // four, since the others are multiples of 4.
    for (size_t length : {1u, 2u, 3u, 47u, 48u, 49u, 1000u, 20000u, 70001u}) {
        std::string bytes = RandomBytes(rng, length);
        std::string text = Encode(bytes);
        for (size_t line : {1u, 3u, 68u, 76u, 1000u}) {
            SCOPED_TRACE(std::to_string(length) + " in lines of " + std::to_string(line));
            std::string wrapped = "\n";
            for (size_t at = 0; at < text.size(); at += line)
                wrapped += "\t\t" + text.substr(at, line) + "\n";
            // Compared inside EXPECT_TRUE, so a failure names its case through the trace and does
            // not print up to 70001 raw bytes.
            EXPECT_TRUE(DataText(wrapped) == bytes);
        }
    }

    // Data the writer wrote reads back as it was, in a list of many.
    CFMutableArrayRef list = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    std::vector<std::string> values;
    for (int i = 0; i < 200; i++) {
        std::string value((size_t)(rng() % 300), '\0');
        for (char& b : value)
            b = (char)(rng() & 0xFF);
        values.push_back(value);
        CFDataRef d = DataOf(value);
        CFArrayAppendValue(list, d);
        CFRelease(d);
    }
    CFDataRef xml = CFPropertyListCreateXMLData(NULL, list);
    ASSERT_NE(xml, nullptr);
    CFPropertyListRef back = CFPropertyListCreateFromXMLData(NULL, xml, kCFPropertyListImmutable, NULL);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(CFArrayGetCount((CFArrayRef)back), 200);
    for (int i = 0; i < 200; i++) {
        CFDataRef d = (CFDataRef)CFArrayGetValueAtIndex((CFArrayRef)back, i);
        EXPECT_TRUE(std::string((const char*)CFDataGetBytePtr(d), CFDataGetLength(d)) == values[i]) << i;
    }
    CFRelease(back);
    CFRelease(xml);
    CFRelease(list);
}

// What a read gives, in one line: the error, or every leaf with its type
// and, for data, whether its bytes can be written.
std::string Outcome(CFPropertyListRef p, const std::string& error)
{
    if (!p)
        return "error: " + error;
    std::string out;
    struct Walk {
        static void Of(CFTypeRef v, std::string& out)
        {
            CFTypeID t = CFGetTypeID(v);
            if (t == CFDataGetTypeID()) {
                CFDataRef d = (CFDataRef)v;
                // Immutable data gives NULL for its writable pointer, so the text shows whether
                // the leaf can really be changed; CFEqual would not see that difference.
                out += CFDataGetMutableBytePtr((CFMutableDataRef)d) ? "writable data[" : "data[";
                out += std::string((const char*)CFDataGetBytePtr(d), CFDataGetLength(d)) + "]";
            } else if (t == CFArrayGetTypeID()) {
                out += "(";
                for (CFIndex i = 0; i < CFArrayGetCount((CFArrayRef)v); i++)
                    Of(CFArrayGetValueAtIndex((CFArrayRef)v, i), out);
                out += ")";
            } else if (t == CFStringGetTypeID()) {
                char b[512];
                CFStringGetCString((CFStringRef)v, b, sizeof b, kCFStringEncodingUTF8);
                out += std::string("string[") + b + "]";
            } else if (t == CFDictionaryGetTypeID()) {
                // Only the number of entries: what they hold is compared by CFEqual in
                // ExpectReadBothWaysAlike.
                out += "{" + std::to_string(CFDictionaryGetCount((CFDictionaryRef)v)) + "}";
            } else {
                out += "other";
            }
        }
    };
    Walk::Of(p, out);
    return out;
}

// Reads a document with the <data> shortcut and the plain way, in every
// mutability, and expects the same objects or the same error from both.
void ExpectReadBothWaysAlike(const std::string& xml)
{
    CFDataRef d = DataOf(xml);
    for (CFOptionFlags opt : { kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                               kCFPropertyListMutableContainersAndLeaves }) {
        std::string errors[2];
        CFPropertyListRef read[2];
        // Index 0 is the ordinary reader and index 1 the plain one, in both arrays and in the
        // checks below.
        for (int plain = 0; plain < 2; plain++) {
            CFStringRef err = NULL;
            read[plain] = plain ? NUVCFPropertyListCreateFromXMLDataPlain(d, opt, &err)
                                : CFPropertyListCreateFromXMLData(NULL, d, opt, &err);
            if (err) {
                char buf[512];
                CFStringGetCString(err, buf, sizeof buf, kCFStringEncodingUTF8);
                errors[plain] = buf;
                CFRelease(err);
            }
            // Both readers must keep the same rule: NULL exactly when there is an error text.
            EXPECT_EQ(read[plain] == NULL, !errors[plain].empty());
        }
        // On failure this compares the whole message, so a line number named in it must be the
        // same whichever way the data text was passed over.
        EXPECT_EQ(Outcome(read[0], errors[0]), Outcome(read[1], errors[1])) << "mutability " << opt;
        if (read[0] && read[1]) {
            EXPECT_TRUE(CFEqual(read[0], read[1]));
        }
        for (CFPropertyListRef p : read) {
            if (p)
                CFRelease(p);
        }
    }
    CFRelease(d);
}

TEST(CFPropertyList, DataTextReadsAlikeWithAndWithoutTheShortcut)
{
    // No expected results are given, since the plain reader supplies them; a document that both
    // refuse still counts, for its error text. Runs of 40 and 61 blanks push symbols away from
    // where the text starts. The lengths given to std::string keep a zero byte from ending a
    // document early. Where Written is used, the document is in the writer's form or a small step
    // away from it, such as an extra blank, another end tag or text after the end.
    const std::string cases[] = {
        // Blanks of every kind, and none.
        Wrap("<data>QUJD</data>"),
        Wrap("<data>\n\tQUJD\n\tRA==\n</data>"),
        Wrap("<data> Q U J D </data>"),
        Wrap("<data>\r\nQUJD\r\nRA==\r\n</data>"),
        Wrap("<data>QUJD\rRA==\r</data>"),
        Wrap("<data>QUJDRA= =</data>"),
        Wrap("<data>QUJDRA\n==\n</data>"),
        Wrap("<data>QUJD" + std::string(61, ' ') + "</data>"),
        Wrap("<data>" + std::string(61, '\n') + "QUJD</data>"),
        Wrap("<data>QUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJ" + std::string(40, '\t') + "D</data>"),
        Wrap("<data>Q" + std::string(40, ' ') + "UJD" + std::string(40, '\r') + "QUI=</data>"),
        // Padding, right and wrong.
        Wrap("<data>QQ==</data>"),
        Wrap("<data>QUI=</data>"),
        Wrap("<data>QQ</data>"),
        Wrap("<data>QR==</data>"),
        Wrap("<data>QQ=</data>"),
        Wrap("<data>Q===</data>"),
        Wrap("<data>=</data>"),
        Wrap("<data>QQ==QQ==</data>"),
        Wrap("<data>QQ==Q</data>"),
        Wrap("<data>Q</data>"),
        Wrap("<data>QUJDR</data>"),
        // Bytes that are no Base64.
        Wrap("<data>QU!D</data>"),
        Wrap("<data>QUJ-</data>"),
        Wrap("<data>QUJD\xC3\xA9</data>"),
        Wrap("<data>QUJD\xFF</data>"),
        Wrap(std::string("<data>QU\0D</data>", 17)),
        Wrap("<data>QUJD\x01</data>"),
        Wrap("<data>QUJD]]></data>"),
        // Entities, comments, instructions and CDATA inside the text.
        Wrap("<data>Q&#85;JD</data>"),
        Wrap("<data>&#x51;UJD</data>"),
        Wrap("<data>QUJD&amp;</data>"),
        Wrap("<data>QUJD&lt;</data>"),
        Wrap("<data>QU&undefined;JD</data>"),
        Wrap("<data>QU<!-- a comment -->JD</data>"),
        Wrap("<data>QU<!-- a comment\n on two lines -->JD</data>"),
        Wrap("<data>QU<?pi here?>JD</data>"),
        Wrap("<data><![CDATA[QUJD]]></data>"),
        Wrap("<data>QU<![CDATA[JD]]></data>"),
        // Something that looks like data but is not an element.
        Wrap("<!-- <data>QUJD</data> --><data>QUI=</data>"),
        Wrap("<string><![CDATA[<data>QUJD</data>]]></string>"),
        Wrap("<array><string>&lt;data>QUJD&lt;/data></string><data>QUI=</data></array>"),
        Wrap("<array><!-- <data> --><data>QUJD</data><!-- </data> --></array>"),
        Wrap("<data><!-- <data>QUJD</data> --></data>"),
        Wrap("<data><?pi <data>QUJD</data> ?></data>"),
        Wrap("<data><![CDATA[<data>QUJD</data>]]></data>"),
        Wrap("<data>QU<!-- <data>JD</data> --></data>"),
        // Start and end tags of other forms.
        Wrap("<data >QUJD</data>"),
        Wrap("<data\n>QUJD</data>"),
        Wrap("<data>QUJD</data >"),
        Wrap("<data>QUJD</data\n>"),
        Wrap("<data a=\"1\">QUJD</data>"),
        Wrap("<data/>"),
        Wrap("<data></data>"),
        Wrap("<data>  \n\t </data>"),
        Wrap("<data>QUJD</datum>"),
        Wrap("<data>QUJD</DATA>"),
        Wrap("<data>QUJD<data>QUI=</data></data>"),
        Wrap("<data>QUJD<string>x</string></data>"),
        // Data where it does not belong.
        Wrap("<string><data>QUJD</data></string>"),
        Wrap("<dict><key><data>QUJD</data></key><string>x</string></dict>"),
        Wrap("<dict><data>QUJD</data></dict>"),
        Wrap("<data>QUJD</data><data>QUI=</data>"),
        "<data>QUJD</data>",
        "<data>QUJD</data>\n<!-- after -->\n",
        "\n\n<data>\nQUJD\n</data>\n\n<data>QUI=</data>",
        // In dictionaries and arrays, several, each way.
        Wrap("<dict><key>a</key><data>QUJD</data><key>b</key><data>\nQUI=\n</data>"
             "<key>c</key><array><data>QQ==</data><data></data><data>Q&#85;JD</data></array></dict>"),
        Wrap("<array><array><array><data>QUJD</data></array></array><data>QUJDRA==</data></array>"),
        Wrap("<dict><key>a</key><data>QUJD</data><key>a</key><data>QUI=</data></dict>"),
        // Malformed after the data, on later lines, so that lines must count
        // the text that was skipped.
        Wrap("<array><data>\nQUJD\nQUJD\n</data>\n<string>x</array>"),
        Wrap("<array><data>\nQUJD\nQUJD\n</data>\n\n<bogus/></array>"),
        Wrap("<array><data>\nQUJD\nQUJD\n</data>\n\n<integer>x</integer></array>"),
        Wrap("<array><data>\nQUJD\n</data>\n<data>\nQ!JD\n</data></array>"),
        Wrap("<array><data>\nQUJD\n</data>\n<data>\nQUJD\n</data>\n</array>\n<string>x</string>"),
        Wrap("<dict><key>a</key><data>\nQUJD\n</data>\n<key>b</key></dict>"),
        Wrap("<array><data>\nQUJD\n</data>\n</array>") + "trailing\n",
        Wrap("<array><data>\nQUJD\n</data>\n</array>") + "<extra/>",
        Wrap("<array><data>\nQUJD\n</data>\n</array") ,
        Wrap("<array><data>\nQUJD\n</data>\n<string>&bad;</string></array>"),
        // Cut inside the data, or in its end tag.
        "<plist><data>QUJD",
        "<plist><data>QUJD\n",
        "<plist><data>QUJD</dat",
        "<plist><data>QUJD</data",
        "<plist><data>QUJD</data>",
        "<plist><data>",
        "<plist><data",
        // Other encodings.
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><array><data>QUJD</data><string>\xE9</string></array></plist>",
        "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><plist><data>\nQUJD\n</data></plist>",
        std::string("\xFF\xFE<\0p\0l\0i\0s\0t\0>\0<\0d\0a\0t\0a\0>\0Q\0U\0J\0D\0<\0/\0d\0a\0t\0a\0>\0<\0/\0p\0l\0i\0s\0t\0>\0", 58),
        std::string("\xEF\xBB\xBF<plist><data>QUJD</data></plist>"),
        // One <data> element in the writer's words, and all that differs
        // from them a little.
        Written("<data>\nQUJD\nRA==\n</data>\n"),
        Written("<data>QUJD</data>"),
        Written("<data>\r\nQUJD\r\n</data>\r\n") + "\r\n\t ",
        Written("\t <data> QU JD </data> \t"),
        Written("<data>QUJD\nRA=\n=</data>\n"),
        Written("<data>QQ</data>\n"),
        Written("<data>QUI</data>\n"),
        Written("<data></data>\n"),
        Written("<data>\n \t\r\n</data>\n"),
        Written("<data>Q</data>\n"),
        Written("<data>QUJDR</data>\n"),
        Written("<data>QQ=</data>\n"),
        Written("<data>Q===</data>\n"),
        Written("<data>QQ==QQ==</data>\n"),
        Written("<data>QQ==\nQ</data>\n"),
        Written("<data>QU!D</data>\n"),
        Written("<data>QUJD\xC3\xA9</data>\n"),
        Written(std::string("<data>QU\0D</data>\n", 18)),
        Written(std::string("<data>QUJD</data>\0", 18)),
        Written("<data>Q&#85;JD</data>\n"),
        Written("<data>QU<!-- a comment -->JD</data>\n"),
        Written("<data><![CDATA[QUJD]]></data>\n"),
        Written("<data>QUJD</data >\n"),
        Written("<data >QUJD</data>\n"),
        Written("<data>QUJD</datum>\n"),
        Written("<data>QUJD</data>\n<data>QUI=</data>\n"),
        Written("<data>QUJD</data>\n<string>x</string>\n"),
        Written("<data>QUJD</data>x\n"),
        Written("x<data>QUJD</data>\n"),
        Written("<data>QUJD</data>\n") + "trailing\n",
        Written("<data>QUJD</data>\n") + "<!-- after -->\n",
        Written("<data>QUJD</data>\n") + "<plist/>",
        Written("<data>QUJD</data>\n") + "\v",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<data>QUJD</data>\n</plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<data>QUJD</data>\n</plist >\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<data>QUJD</data>\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<data>QUJD</data>\n</plist></plist>\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<data>QUJD</data>\n</plist>\n<?pi?>",
        " <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<data>QUJD</data>\n</plist>\n",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<data>QUJD</data>\n</plist>\n",
        "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<plist version=\"1.0\">\n<data>QUJD</data>\n</plist>\n",
        "<?xml version='1.0' encoding='UTF-8'?>\n<plist version=\"1.0\">\n<data>QUJD</data>\n</plist>\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><data>QUJD</data></plist>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.1\">\n<data>QUJD</data>\n</plist>\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist>\n<data>QUJD</data>\n</plist>\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\" >\n<data>QUJD</data>\n</plist>\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist version=\"1.0\">\n<data>QUJD</data>\n</plist>\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<data>\nQUJD",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<data>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        ExpectReadBothWaysAlike(xml);
    }
}

TEST(CFPropertyList, LongDataReadsAlikeWithAndWithoutTheShortcut)
{
    // Lines of every width, blanks of every kind between them, so that
    // blocks of symbols start and end anywhere.
    std::mt19937 rng(7);
    std::string bytes = RandomBytes(rng, 3000);
    const std::string text = Encode(bytes);
    const char* blanks[] = { "\n", "\t\t", "\r\n", " ", "\n\t\t\t" };
    for (size_t line = 1; line <= 100; line++) {
        std::string wrapped;
        for (size_t at = 0; at < text.size(); at += line)
            wrapped += text.substr(at, line) + blanks[line % 5];
        SCOPED_TRACE("lines of " + std::to_string(line));
        // First against the bytes themselves, then against the plain reader: agreement alone would
        // not show a mistake that both ways share.
        EXPECT_TRUE(DataText(wrapped) == bytes);
        ExpectReadBothWaysAlike(Wrap("<data>" + wrapped + "</data>"));
        // The same in a dictionary, with more after it.
        ExpectReadBothWaysAlike(Wrap("<dict><key>k</key><data>" + wrapped + "</data><key>n</key><integer>1</integer></dict>"));
    }

    // One byte of every value at every place of a long run: a byte that is
    // no symbol must be told wherever it falls in a block.
    const std::string run = text.substr(0, 96);
    // Over the 20 places tried, steps of 5 reach every offset within blocks of 4, 8 or 16 symbols,
    // with 256 documents for each place.
    for (size_t at = 0; at < run.size(); at += 5) {
        for (int value = 0; value < 256; value++) {
            std::string damaged = run;
            damaged[at] = (char)value;
            SCOPED_TRACE(std::to_string(value) + " at " + std::to_string(at));
            ExpectReadBothWaysAlike(Wrap("<data>" + damaged + "</data>"));
            // Some values break the XML, such as < and &, and others are not valid UTF-8. None of
            // these is in the alphabet, so Decode refuses them too and the answers still match. A
            // blank leaves 95 symbols, which still read, while an = is accepted only at the last
            // place, 95, where it completes the final group.
            EXPECT_TRUE(DataText(damaged) == Decode(damaged));
        }
    }
}

TEST(CFPropertyList, WrittenDataReadsAlikeWithAndWithoutTheShortcut)
{
    // Data the writer wrote, long and short, reads back as it was, and as
    // the plain way reads it.
    std::mt19937 rng(5);
    // The sizes crowd around 32 bytes and around 48, which make 64 symbols, and take in each kind
    // of padding: 1 byte ends in ==, 2 bytes in = and 3 bytes in none.
    for (size_t length : {1u, 2u, 3u, 4u, 31u, 32u, 33u, 47u, 48u, 49u, 50u, 51u, 52u, 100u, 1000u, 20000u}) {
        std::string bytes = RandomBytes(rng, length);
        CFDataRef value = DataOf(bytes);
        CFDataRef xml = CFPropertyListCreateXMLData(NULL, value);
        ASSERT_NE(xml, nullptr);
        const std::string doc((const char*)CFDataGetBytePtr(xml), CFDataGetLength(xml));
        SCOPED_TRACE(std::to_string(length) + " bytes");
        // In the writer's words: what stands around the element is Written's.
        const size_t text = doc.find("<data>\n");
        ASSERT_NE(text, std::string::npos);
        // 9 is the length of the closing plist tag with its line break. Putting the element back
        // into Written must give the document byte for byte. If the writer's form changes, this
        // fails and Written has to follow, or the cases built with it no longer stand for what the
        // writer writes.
        EXPECT_EQ(Written(doc.substr(text, doc.size() - text - 9)), doc);
        for (CFOptionFlags opt : { kCFPropertyListImmutable, kCFPropertyListMutableContainersAndLeaves }) {
            CFPropertyListRef back = CFPropertyListCreateFromXMLData(NULL, xml, opt, NULL);
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(CFEqual(back, value));
            // A copy of what was read holds the same bytes after the read
            // is gone.
            CFDataRef copy = CFDataCreateCopy(NULL, (CFDataRef)back);
            CFRelease(back);
            EXPECT_TRUE(CFEqual(copy, value));
            CFRelease(copy);
        }
        ExpectReadBothWaysAlike(doc);
        // The same with its lines ending in CR LF, and indented.
        std::string crlf, indented;
        // Each line break is changed, those outside the data element too, so these documents mean
        // the same but are no longer in the writer's form.
        for (char c : doc) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            indented += c == '\n' ? std::string("\n\t\t") : std::string(1, c);
        }
        ExpectReadBothWaysAlike(crlf);
        ExpectReadBothWaysAlike(indented);
        CFRelease(xml);
        CFRelease(value);
    }

    // A short written document cut at every byte, and every byte of it
    // replaced by one that matters to the reader.
    CFDataRef value = DataOf("ABCDEFGH");
    // Eight bytes give 12 symbols, the last of them =, so the damage below falls on padding as
    // well.
    CFDataRef xml = CFPropertyListCreateXMLData(NULL, value);
    const std::string doc((const char*)CFDataGetBytePtr(xml), CFDataGetLength(xml));
    CFRelease(xml);
    CFRelease(value);
    // Runs up to doc.size() itself, so the whole document is read once too; the break then comes
    // before damaged[at] could write past the last byte. At 0 the document is empty.
    for (size_t at = 0; at <= doc.size(); at++) {
        SCOPED_TRACE("cut at " + std::to_string(at));
        ExpectReadBothWaysAlike(doc.substr(0, at));
        if (at == doc.size())
            break;
        for (char c : std::string("< >/=\"\n\tQ&!\0\xFF", 14)) {
            std::string damaged = doc;
            damaged[at] = c;
            ExpectReadBothWaysAlike(damaged);
        }
    }

    // The saved state kept as a fixture reads the same both ways.
    FILE* f = fopen(NUV_FIXTURES_DIR "/state/ArdexSample.state", "rb");
    ASSERT_NE(f, nullptr);
    std::string state;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        state.append(buf, n);
    fclose(f);
    // An empty file could pass the comparison without testing anything, since both readers would
    // refuse it alike.
    ASSERT_FALSE(state.empty());
    ExpectReadBothWaysAlike(state);
}

TEST(CFPropertyList, DataTextLongerThanAPieceReadsAsAWhole)
{
    // Long text is read a few thousand bytes at a time: a group, its
    // padding, or a symbol after the padding may fall on either side of
    // where one piece ends and the next begins.
    std::mt19937 rng(11);
    std::string bytes = RandomBytes(rng, 3100);
    // 3072 bytes encode to 4096 symbols. The lengths around it give 4092, 4096 or 4100 symbols and
    // each kind of padding: 3070 ends in ==, 3071 in = and 3072 in none.
    for (size_t length = 3068; length <= 3074; length++) {
        const std::string text = Encode(bytes.substr(0, length));
        // Each extra leading blank moves the rest of the text by one byte, so any one spot in it
        // is tried at 40 different distances from the end of a piece.
        for (size_t lead = 0; lead < 40; lead++) {
            std::string blanks(lead, ' ');
            for (size_t i = 0; i < lead; i += 3)
                blanks[i] = "\n\t\r"[i % 3];
            std::string lines = blanks;
            for (size_t at = 0; at < text.size(); at += 64)
                lines += text.substr(at, 64) + (at % 128 ? "\n" : "\r\n\t");
            SCOPED_TRACE(std::to_string(length) + " bytes after " + std::to_string(lead) + " blanks");
            EXPECT_TRUE(DataText(lines) == bytes.substr(0, length));
            // A symbol after the padding, and padding in the middle.
            std::string after = lines + "QQ";
            // QQ can be right or wrong here. After padding it must be refused, but 3069 and 3072
            // bytes end without padding, and there it is a valid last group that adds one byte.
            // Decode settles which.
            EXPECT_TRUE(DataText(after) == Decode(after));
            std::string middle = lines;
            // lead cancels the shift made by the blanks, so for a given length the = lands on the
            // same character of the encoded lines, while its place in the text moves from 4076 to
            // 4115, across 4096.
            middle[4096 - 20 + lead] = '=';
            EXPECT_TRUE(DataText(middle) == Decode(middle));
            ExpectReadBothWaysAlike(Wrap("<data>" + middle + "</data>"));
        }
    }
}

TEST(CFPropertyList, DamagedDocumentsNeverCrash)
{
    // Every single-point damage of a real document either still reads or
    // fails cleanly with an error string.
    const std::string good = Wrap("<dict><key>a</key><array><integer>12</integer><real>1.5</real><true/>"
                                  "<date>2001-01-01T00:00:00Z</date><data>aGVsbG8=</data></array>"
                                  "<key>s</key><string>x &amp; y</string><key>d</key><dict/></dict>");
    std::mt19937 rng(1234);
    const char kNasty[] = "<>/&;=\"\\x\0\xFF ";
    for (int round = 0; round < 3000; round++) {
        std::string doc = good;
        // Up to three edits, each made on the result of the one before. They remove at most 24
        // bytes in all, so the document cannot become empty and the modulo by its size stays
        // defined.
        int edits = 1 + rng() % 3;
        for (int e = 0; e < edits; e++) {
            size_t pos = rng() % doc.size();
            switch (rng() % 3) {
            case 0: doc[pos] = kNasty[rng() % (sizeof kNasty - 1)]; break;
            case 1: doc.erase(pos, 1 + rng() % 8); break;
            // Copies a piece of the document itself, so tags and entities can be doubled or land
            // where they do not belong.
            default: doc.insert(pos, doc.substr(rng() % doc.size(), 1 + rng() % 12)); break;
            }
        }
        std::string error;
        // round % 3 passes 0, 1 and 2 in turn: immutable, mutable containers, and mutable
        // containers and leaves.
        CFPropertyListRef p = Parse(doc, round % 3, &error);
        // A list that comes back is only released: the damage may have changed a value or nothing
        // that matters, and either is a valid result. A refusal must still bring an error text.
        if (p)
            CFRelease(p);
        else
            EXPECT_FALSE(error.empty());
    }
}

} // namespace
