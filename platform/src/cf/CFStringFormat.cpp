// CFStringCreateWithFormat: the printf language plus %@ (a CF object's
// description), %S / %C (UTF-16 text and character) and positional
// arguments (%1$@). %n is accepted and ignored: it never writes memory.
#include "cf/CFInternal.h"
#include "cf/CFStringEncodings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// Expands a printf-style format in two passes: FormatInto first has ParseSpec turn the string into
// a list of Spec entries, literal runs and conversions, then prints that list. Between the passes
// it works out the type of each argument position and reads the va_list once, front to back,
// because positional forms such as "%2$@ %1$d" may use arguments in another order than they were
// passed. The public functions supply the va_list and either return a new string or append the
// text to an existing one.
enum ArgKind { kArgNone, kArgInt, kArgLong, kArgLongLong, kArgSize, kArgIntMax, kArgPtrDiff, kArgDouble, kArgLongDouble, kArgPointer };

// One piece of the format. Widthless and precisionless conversions hold -1, while a '*' leaves
// that -1 in place and stores the argument's position in widthArg or precisionArg instead.
struct Spec {
    bool literal;
    std::u16string text;  // literal text
    std::string flags;
    int width;            // -1 none
    int widthArg;         // argument index for '*', or 0
    int precision;        // -1 none
    int precisionArg;
    std::string length;   // hh h l ll q L z t j
    char conv;
    int arg;              // argument index (1-based), 0 for none
};

// The member to read is the one that matches the position's ArgKind. Integer kinds are all widened
// into i, so printing needs a single "ll" form.
union ArgValue {
    long long i;
    double d;
    long double ld;
    const void* p;
};

// Gives the type to pass to va_arg. "h" and "hh" fall through to int, since C promotes such
// arguments when they are passed through "..."; the narrowing is done at print time.
ArgKind KindFor(char conv, const std::string& len)
{
    switch (conv) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'D': case 'U': case 'O':
        if (len == "l") return kArgLong;
        if (len == "ll" || len == "q") return kArgLongLong;
        if (len == "z") return kArgSize;
        if (len == "j") return kArgIntMax;
        if (len == "t") return kArgPtrDiff;
        return kArgInt;
    case 'c': case 'C':
        return kArgInt;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        return len == "L" ? kArgLongDouble : kArgDouble;
    case 's': case 'S': case 'p': case '@': case 'n':
        return kArgPointer;
    default:
        return kArgNone;
    }
}

// Leaves i and out alone when there is no digit at f[i], which lets callers keep their default.
bool ParseNumber(const std::u16string& f, size_t& i, int& out)
{
    if (i >= f.size() || f[i] < '0' || f[i] > '9')
        return false;
    long v = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        // Stops the value from growing past six digits, so it can't overflow: "1234567" yields
        // 123456. The remaining digits are still consumed, or they would be taken for the next
        // part of the conversion.
        if (v < 100000)
            v = v * 10 + (f[i] - '0');
        i++;
    }
    out = (int)v;
    return true;
}

// Parses "%..." at f[i] (just after the '%'); false for an unknown form.
bool ParseSpec(const std::u16string& f, size_t& i, Spec& s, int& nextArg)
{
    s.literal = false;
    s.width = -1;
    s.widthArg = 0;
    s.precision = -1;
    s.precisionArg = 0;
    s.arg = 0;
    // Positional index "n$".
    size_t save = i;
    int pos = 0;
    // Digits here may be a position or a width. In "%2$d" the '$' makes 2 the position; in "%10d"
    // there is no '$', so i goes back to the first digit and 10 is read again below as the width.
    if (ParseNumber(f, i, pos) && i < f.size() && f[i] == '$' && pos > 0) {
        i++;
    } else {
        i = save;
        pos = 0;
    }
    // The test against 0x80 is needed because the cast keeps the low byte: U+012D would become
    // 0x2D and pass for '-'.
    while (i < f.size() && strchr("-+ #0'", (char)f[i]) && f[i] < 0x80) {
        // The grouping flag is accepted but not passed on to snprintf.
        if (f[i] != '\'')
            s.flags.push_back((char)f[i]);
        i++;
    }
    if (i < f.size() && f[i] == '*') {
        i++;
        size_t sv = i;
        int wp = 0;
        if (ParseNumber(f, i, wp) && i < f.size() && f[i] == '$') {
            i++;
            s.widthArg = wp;
        } else {
            i = sv;
            // A '*' takes its argument before the value does, as in C: in "%*d" the width is
            // argument 1 and the number argument 2.
            s.widthArg = nextArg++;
        }
    } else {
        ParseNumber(f, i, s.width);
    }
    if (i < f.size() && f[i] == '.') {
        i++;
        if (i < f.size() && f[i] == '*') {
            i++;
            size_t sv = i;
            int pp = 0;
            if (ParseNumber(f, i, pp) && i < f.size() && f[i] == '$') {
                i++;
                s.precisionArg = pp;
            } else {
                i = sv;
                s.precisionArg = nextArg++;
            }
        } else if (!ParseNumber(f, i, s.precision)) {
            // A dot with no number means precision zero, so "%.f" prints no decimals.
            s.precision = 0;
        }
    }
    while (i < f.size() && (f[i] == 'h' || f[i] == 'l' || f[i] == 'q' || f[i] == 'L' || f[i] == 'z' || f[i] == 't' || f[i] == 'j')) {
        s.length.push_back((char)f[i]);
        i++;
    }
    if (i >= f.size() || f[i] >= 0x80)
        return false;
    s.conv = (char)f[i++];
    // The capital forms are rewritten as the long form of the small letter, so the later steps
    // have no extra cases to handle.
    if (s.conv == 'D') { s.conv = 'd'; s.length = "l"; }
    if (s.conv == 'U') { s.conv = 'u'; s.length = "l"; }
    if (s.conv == 'O') { s.conv = 'o'; s.length = "l"; }
    // Returns before an argument position is claimed, so "%%" doesn't shift the arguments that
    // follow it.
    if (s.conv == '%')
        return true;
    if (KindFor(s.conv, s.length) == kArgNone)
        return false;
    // An explicit position doesn't advance nextArg; only conversions without one count upward.
    s.arg = pos ? pos : nextArg++;
    return true;
}

// Padding is always spaces and counts UTF-16 units, so a surrogate pair takes two of the width. A
// width of zero or less, or one the text already fills, adds nothing.
void AppendPadded(std::u16string& out, const std::u16string& text, const Spec& s, int width)
{
    bool left = s.flags.find('-') != std::string::npos;
    size_t pad = width > 0 && (size_t)width > text.size() ? width - text.size() : 0;
    if (!left)
        out.append(pad, u' ');
    out += text;
    if (left)
        out.append(pad, u' ');
}

std::u16string Widen(const char* s)
{
    std::u16string out;
    // Without the unsigned cast a byte such as 0xE9 could be sign-extended to 0xFFE9 where char is
    // signed.
    for (; *s; s++)
        out.push_back((unsigned char)*s);
    return out;
}

} // namespace

static void FormatInto(std::u16string& out, CFStringRef format, va_list args)
{
    const std::u16string& f = NUVCFStringChars(format);
    std::vector<Spec> specs;
    int nextArg = 1;
    size_t i = 0;
    std::u16string lit;
    while (i < f.size()) {
        if (f[i] != '%') {
            lit.push_back(f[i++]);
            continue;
        }
        size_t start = i;
        i++;
        Spec s;
        if (!ParseSpec(f, i, s, nextArg)) {
            // Unknown form: kept as text.
            lit.append(f, start, i - start);
            continue;
        }
        if (s.conv == '%') {
            lit.push_back(u'%');
            continue;
        }
        // The pending literal must go into the list ahead of the conversion to keep the output in
        // order. Unknown forms and "%%" were added to the same run, so they need no entry of their
        // own.
        if (!lit.empty()) {
            Spec l;
            l.literal = true;
            l.text.swap(lit);
            specs.push_back(l);
        }
        specs.push_back(s);
    }
    if (!lit.empty()) {
        Spec l;
        l.literal = true;
        l.text.swap(lit);
        specs.push_back(l);
    }

    // Types per argument position, then fetch them in order.
    int maxArg = 0;
    for (const Spec& s : specs) {
        if (s.literal) continue;
        maxArg = std::max(maxArg, std::max(s.arg, std::max(s.widthArg, s.precisionArg)));
    }
    // Bounds how many arguments a position like "%99999$d" can make the loop below read.
    // Conversions above the limit print nothing, and a '*' above it counts as 0.
    const int kMaxArgs = 256;
    if (maxArg > kMaxArgs)
        maxArg = kMaxArgs;
    std::vector<ArgKind> kinds(maxArg + 1, kArgNone);
    for (const Spec& s : specs) {
        if (s.literal) continue;
        if (s.widthArg > 0 && s.widthArg <= maxArg) kinds[s.widthArg] = kArgInt;
        if (s.precisionArg > 0 && s.precisionArg <= maxArg) kinds[s.precisionArg] = kArgInt;
        // When two conversions share a position, the later one decides its type.
        if (s.arg > 0 && s.arg <= maxArg) kinds[s.arg] = KindFor(s.conv, s.length);
    }
    std::vector<ArgValue> values(maxArg + 1);
    for (int a = 1; a <= maxArg; a++) {
        ArgValue v;
        v.i = 0;
        switch (kinds[a]) {
        // A position that no conversion mentions still has to be stepped over, and is taken to be
        // an int: "%2$d" alone reads argument 1 as an int to get to argument 2.
        case kArgNone:
        case kArgInt: v.i = va_arg(args, int); break;
        case kArgLong: v.i = va_arg(args, long); break;
        case kArgLongLong: v.i = va_arg(args, long long); break;
        case kArgSize: v.i = (long long)va_arg(args, size_t); break;
        case kArgIntMax: v.i = (long long)va_arg(args, intmax_t); break;
        case kArgPtrDiff: v.i = (long long)va_arg(args, ptrdiff_t); break;
        case kArgDouble: v.d = va_arg(args, double); break;
        case kArgLongDouble: v.ld = va_arg(args, long double); break;
        case kArgPointer: v.p = va_arg(args, const void*); break;
        }
        values[a] = v;
    }
    auto intArg = [&](int a) -> int { return a > 0 && a <= maxArg ? (int)values[a].i : 0; };

    for (const Spec& s : specs) {
        if (s.literal) {
            out += s.text;
            continue;
        }
        if (s.arg <= 0 || s.arg > maxArg)
            continue;
        int width = s.widthArg ? intArg(s.widthArg) : s.width;
        int precision = s.precisionArg ? intArg(s.precisionArg) : s.precision;
        Spec eff = s;
        // Widths and precisions from arguments are bounded like written ones.
        if (width < -999999 || width > 999999)
            width = 0;
        if (precision > 999999)
            precision = 999999;
        // A negative '*' width means left-justified, as in C: -8 becomes the '-' flag with width
        // 8. The widthArg test keeps the -1 of an absent width out of this. A negative precision
        // is left as it is and counts as none below.
        if (width < 0 && s.widthArg) {
            eff.flags.push_back('-');
            width = -width;
        }
        const ArgValue& v = values[s.arg];
        switch (s.conv) {
        case '@': {
            std::u16string text;
            CFTypeRef obj = v.p;
            if (!obj) {
                text = u"(null)";
            } else if (NUVCFIsType(obj, kNUVCFTypeIDString)) {
                text = NUVCFStringChars((CFStringRef)obj);
            } else {
                // The description is a new reference; its characters are copied into text before
                // it is released.
                CFStringRef d = CFCopyDescription(obj);
                text = NUVCFStringChars(d);
                if (d) CFRelease(d);
            }
            // For "%@" the precision cuts the text to that many UTF-16 units.
            if (precision >= 0 && (size_t)precision < text.size())
                text.resize(precision);
            AppendPadded(out, text, eff, width);
            break;
        }
        case 's': {
            const char* p = (const char*)v.p;
            std::u16string text;
            if (!p) {
                text = u"(null)";
            } else {
                // With a precision, at most that many bytes are looked at, so the string needs no
                // terminator within them. The count is in bytes, not characters.
                size_t n = precision >= 0 ? strnlen(p, precision) : strlen(p);
                // Bytes that are not valid in the system encoding are read as Latin-1 instead,
                // where each byte is a character, so the text still shows up.
                if (!NUVDecodeBytes((const UInt8*)p, n, CFStringGetSystemEncoding(), false, text)) {
                    text.clear();
                    NUVDecodeBytes((const UInt8*)p, n, kCFStringEncodingISOLatin1, false, text);
                }
            }
            AppendPadded(out, text, eff, width);
            break;
        }
        case 'S': {
            const UniChar* p = (const UniChar*)v.p;
            std::u16string text;
            if (!p) {
                text = u"(null)";
            } else {
                for (size_t k = 0; p[k] && (precision < 0 || k < (size_t)precision); k++)
                    text.push_back(p[k]);
            }
            AppendPadded(out, text, eff, width);
            break;
        }
        case 'C':
            AppendPadded(out, std::u16string(1, (char16_t)v.i), eff, width);
            break;
        case 'n':
            break;
        default: {
            std::string spec = "%" + eff.flags;
            if (width >= 0) spec += std::to_string(width);
            if (precision >= 0) spec += "." + std::to_string(precision);
            char buf[512];
            bool isFloat = KindFor(s.conv, s.length) == kArgDouble || KindFor(s.conv, s.length) == kArgLongDouble;
            // Widths and precisions above the buffer are cut to keep it bounded.
            if (width > 400 || precision > 400) {
                spec = "%" + eff.flags;
            }
            if (s.conv == 'p') {
                snprintf(buf, sizeof buf, (spec + "p").c_str(), v.p);
            } else if (isFloat) {
                if (s.length == "L")
                    snprintf(buf, sizeof buf, (spec + "L" + s.conv).c_str(), v.ld);
                else
                    snprintf(buf, sizeof buf, (spec + s.conv).c_str(), v.d);
            } else if (s.conv == 'c') {
                snprintf(buf, sizeof buf, (spec + "c").c_str(), (int)v.i);
            } else {
                long long x = v.i;
                bool unsig = s.conv == 'u' || s.conv == 'x' || s.conv == 'X' || s.conv == 'o';
                // The value was fetched as a promoted int, so it is cut to its written size before
                // being printed as long long. For "%x" with -1, the unsigned int cast gives
                // ffffffff; without it sixteen f's would appear. "%hhd" with 200 gives -56.
                if (s.length == "hh") x = unsig ? (long long)(unsigned char)x : (long long)(signed char)x;
                else if (s.length == "h") x = unsig ? (long long)(unsigned short)x : (long long)(short)x;
                else if (s.length.empty() && unsig) x = (long long)(unsigned int)x;
                else if (s.length.empty()) x = (long long)(int)x;
                snprintf(buf, sizeof buf, (spec + "ll" + s.conv).c_str(), x);
            }
            out += Widen(buf);
            break;
        }
        }
    }
}

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef, CFStringRef format, va_list arguments)
{
    if (!format)
        return NULL;
    std::u16string out;
    va_list copy;
    // Reading from a copy leaves the caller's list where it was, so the caller can still use it.
    va_copy(copy, arguments);
    FormatInto(out, format, copy);
    va_end(copy);
    return NUVCFStringCreateWithChars(out);
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, ...)
{
    va_list args;
    va_start(args, format);
    CFStringRef s = CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, args);
    va_end(args);
    return s;
}

void CFStringAppendFormatAndArguments(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format, va_list arguments)
{
    // The text is complete before anything is appended, so theString may itself be one of the "%@"
    // arguments. A NULL format appends nothing.
    CFStringRef s = CFStringCreateWithFormatAndArguments(NULL, formatOptions, format, arguments);
    if (s) {
        CFStringAppend(theString, s);
        CFRelease(s);
    }
}

void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format, ...)
{
    va_list args;
    va_start(args, format);
    CFStringAppendFormatAndArguments(theString, formatOptions, format, args);
    va_end(args);
}
