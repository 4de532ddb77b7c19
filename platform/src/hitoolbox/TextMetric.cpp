// The one text metric of the platform (see TextMetric.h).
#include "hitoolbox/TextMetric.h"

#include "hitoolbox/ToolboxInternal.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <mutex>
#include <utility>

#ifndef NUV_TEXT_FONT_DIR
// Only the default when the build defines no folder of its own; the environment variable of the
// same name is asked first at run time.
#define NUV_TEXT_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace {

const char* const kRegularFile = "DejaVuSans.ttf";
const char* const kBoldFile = "DejaVuSans-Bold.ttf";
const SInt16 kMinSize = 1;
const SInt16 kMaxSize = 512;

// Starts as a failure, and mStatus becomes noErr only once both files are in. mRegular can be set
// while mBold is NULL, so test mStatus and not the pointers.
struct Face {
    OSStatus mStatus = fnfErr;
    FT_Library mLibrary = NULL;
    cairo_font_face_t* mRegular = NULL;
    cairo_font_face_t* mBold = NULL;
};

// The folder the files are read from: NUV_TEXT_FONT_DIR in the environment,
// else the one Debian's fonts-dejavu-core installs.
std::string FontFolder()
{
    // A variable that is set but empty counts as unset; otherwise the files would be looked for in
    // the root folder.
    const char* dir = getenv("NUV_TEXT_FONT_DIR");
    return dir != NULL && dir[0] != 0 ? dir : NUV_TEXT_FONT_DIR;
}

cairo_font_face_t* LoadFile(FT_Library library, const std::string& path)
{
    FT_Face face = NULL;
    FT_Error error = FT_New_Face(library, path.c_str(), 0, &face);
    if (error != 0) {
        fprintf(stderr, "platform: the text face %s cannot be loaded (FreeType error %d); no text is measured or drawn\n",
                path.c_str(), (int)error);
        return NULL;
    }
    // Cairo reports failure through an error object rather than NULL, so the status is what has to
    // be tested.
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS) {
        fprintf(stderr, "platform: the text face %s cannot be used (%s); no text is measured or drawn\n", path.c_str(),
                cairo_status_to_string(cairo_font_face_status(cairoFace)));
        // The cairo face goes first because it refers to the FreeType face under it.
        cairo_font_face_destroy(cairoFace);
        FT_Done_Face(face);
        return NULL;
    }
    // The FreeType face lives as long as cairo's face does: for the process.
    return cairoFace;
}

// Loaded once, on first use, and kept for the life of the process.
const Face& TheFace()
{
    static Face* face = NULL;
    static std::once_flag once;
    // Threads that arrive during the load wait here until it is over. A failed load is final too:
    // later calls neither retry nor read the environment again.
    std::call_once(once, [] {
        face = new Face;
        if (FT_Init_FreeType(&face->mLibrary) != 0) {
            fprintf(stderr, "platform: FreeType cannot be started; no text is measured or drawn\n");
            face->mLibrary = NULL;
            return;
        }
        std::string dir = FontFolder();
        face->mRegular = LoadFile(face->mLibrary, dir + "/" + kRegularFile);
        // Bold is not tried once regular has failed, so a missing folder is reported once and not
        // twice.
        face->mBold = face->mRegular != NULL ? LoadFile(face->mLibrary, dir + "/" + kBoldFile) : NULL;
        if (face->mRegular != NULL && face->mBold != NULL)
            face->mStatus = noErr;
    });
    return *face;
}

cairo_scaled_font_t* MakeSized(cairo_font_face_t* face, SInt16 size)
{
    cairo_matrix_t fontMatrix, ctm;
    // With the identity matrix below, the size is the em in pixels: 12 gives a 12-pixel em.
    cairo_matrix_init_scale(&fontMatrix, size, size);
    cairo_matrix_init_identity(&ctm);
    // Unhinted outlines with advances rounded to whole pixels: the figures
    // come from the file alone, not from a hinting engine's version.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fontMatrix, &ctm, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(font);
        return NULL;
    }
    return font;
}

// Well-formed UTF-8: a malformed or overlong sequence, a surrogate or a code
// point beyond U+10FFFF becomes '?'.
std::string WellFormed(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = (unsigned char)text[i];
        // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so 2 bytes. A
        // continuation byte (0x80 to 0xBF) cannot start a character and gets 0.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool good = length > 0 && i + length <= n;
        UInt32 cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; good && k < length; k++) {
            unsigned char t = (unsigned char)text[i + k];
            good = (t & 0xC0) == 0x80;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (good) {
            // Smallest code point that needs each length, indexed by that length. C0 80 decodes to
            // 0, below the 0x80 of two bytes, so it is refused as overlong.
            static const UInt32 kLeast[5] = { 0, 0, 0x80, 0x800, 0x10000 };
            good = cp >= kLeast[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (good) {
            out.append(text, i, length);
            i += length;
        } else {
            out += '?';
            i++;
        }
    }
    return out;
}

// Steps over one character of text that may still be malformed: stray continuation bytes go with
// the byte before them. `at` must lie inside the text.
size_t NextCharacter(const std::string& text, size_t at)
{
    size_t i = at + 1;
    while (i < text.size() && ((unsigned char)text[i] & 0xC0) == 0x80)
        i++;
    return i;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One paragraph (no line breaks in it) into lines.
void BreakParagraph(const std::string& text, SInt16 size, bool bold, SInt32 width, std::vector<NUVTextLine>& lines)
{
    // An empty paragraph has width 0 and leaves here as one empty line, which keeps blank lines in
    // the result.
    SInt32 whole = NUVTextWidth(text, size, bold);
    if (width <= 0 || whole <= width) {
        lines.push_back({ text, whole });
        return;
    }
    size_t start = 0, n = text.size();
    while (start < n) {
        // The longest run of whole words from `start` that fits.
        size_t fit = start;
        SInt32 fitWidth = 0;
        while (fit < n) {
            // Each step takes the blanks and then the word after them, so blanks count only if
            // that word fits too. With room for "aa bb" in "aa bb cc", fit goes 0, 2, 5, and the
            // step to 8 is refused.
            size_t end = fit;
            while (end < n && IsBlank(text[end]))
                end++;
            while (end < n && !IsBlank(text[end]))
                end++;
            SInt32 w = NUVTextWidth(text.substr(start, end - start), size, bold);
            if (w > width)
                break;
            fit = end;
            fitWidth = w;
        }
        if (fit == start) {
            // A word wider than the line: as many of its characters as fit,
            // at least one.
            size_t cut = NextCharacter(text, start);
            // The first character is taken even if it is wider than the line; without that `start`
            // would not move and the loop would not end.
            fitWidth = NUVTextWidth(text.substr(start, cut - start), size, bold);
            while (cut < n && !IsBlank(text[cut])) {
                size_t next = NextCharacter(text, cut);
                SInt32 w = NUVTextWidth(text.substr(start, next - start), size, bold);
                if (w > width)
                    break;
                cut = next;
                fitWidth = w;
            }
            fit = cut;
        }
        lines.push_back({ text.substr(start, fit - start), fitWidth });
        start = fit;
        // Blanks at the end of the paragraph are used up here as well, so they do not produce an
        // empty last line.
        while (start < n && IsBlank(text[start]))
            start++;
    }
}

}  // namespace

OSStatus NUVTextFaceStatus()
{
    return TheFace().mStatus;
}

cairo_scaled_font_t* NUVTextFont(SInt16 size, bool bold)
{
    const Face& face = TheFace();
    if (face.mStatus != noErr)
        return NULL;
    // Clamped before the key is made, so sizes 0 and 1 share one entry, as do 600 and 512.
    if (size < kMinSize)
        size = kMinSize;
    if (size > kMaxSize)
        size = kMaxSize;
    static std::mutex lock;
    static std::map<std::pair<SInt16, bool>, cairo_scaled_font_t*>* sized =
        new std::map<std::pair<SInt16, bool>, cairo_scaled_font_t*>;
    // Held across creation as well as lookup, so two threads asking for a new size cannot both
    // make it.
    std::lock_guard<std::mutex> hold(lock);
    auto key = std::make_pair(size, bold);
    auto it = sized->find(key);
    if (it != sized->end())
        return it->second;
    cairo_scaled_font_t* font = MakeSized(bold ? face.mBold : face.mRegular, size);
    // A failure is not stored, so the next call for this size tries again.
    if (font != NULL)
        (*sized)[key] = font;
    return font;
}

// `out` is emptied first, so no earlier text survives a failure. Empty text succeeds with no
// glyphs, provided the font is there.
bool NUVSetTextInFace(const std::string& utf8, SInt16 size, bool bold, NUVSetText& out)
{
    out.mGlyphs.clear();
    out.mWidth = 0;
    cairo_scaled_font_t* font = NUVTextFont(size, bold);
    if (font == NULL)
        return false;
    if (utf8.empty())
        return true;
    std::string text = WellFormed(utf8);
    // NULL makes cairo allocate the array, which is copied into `out` and then given back with
    // cairo_glyph_free.
    cairo_glyph_t* glyphs = NULL;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.data(), (int)text.size(), &glyphs, &count, NULL, NULL, NULL) !=
        CAIRO_STATUS_SUCCESS) {
        return false;
    }
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font, glyphs, count, &extents);
    out.mGlyphs.assign(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
    // Kept as a double so that the limit is applied before narrowing to SInt32.
    double width = lround(extents.x_advance);
    out.mWidth = (SInt32)(width > 0x7FFFFFFF ? 0x7FFFFFFF : width);
    return true;
}

SInt32 NUVTextWidth(const std::string& utf8, SInt16 size, bool bold)
{
    NUVSetText set;
    // A width of 0 can mean empty text or a failure; NUVSetTextInFace tells them apart.
    return NUVSetTextInFace(utf8, size, bold, set) ? set.mWidth : 0;
}

SInt32 NUVTextWidth(CFStringRef text, SInt16 size, bool bold)
{
    return text != NULL ? NUVTextWidth(NUVUTF8(text), size, bold) : 0;
}

SInt16 NUVLineHeight(SInt16 size)
{
    // The size is not clamped here as it is in NUVTextFont. Size 12 gives 15, with a descent of 3.
    return (SInt16)(size + 3);
}

SInt16 NUVDescent(SInt16 size)
{
    return (SInt16)(size / 4);
}

std::vector<NUVTextLine> NUVBreakLines(const std::string& utf8, SInt16 size, bool bold, SInt32 width)
{
    std::vector<NUVTextLine> lines;
    size_t start = 0, n = utf8.size();
    // The exit comes after the paragraph is added, so empty text gives one empty line and "a\n"
    // gives "a" and an empty line.
    for (;;) {
        size_t end = start;
        while (end < n && utf8[end] != '\r' && utf8[end] != '\n')
            end++;
        BreakParagraph(utf8.substr(start, end - start), size, bold, width, lines);
        if (end >= n)
            break;
        // CR LF is stepped over as one break: in "a\r\nb" end is 1 and the next start is 3. LF CR
        // counts as two.
        start = end + (utf8[end] == '\r' && end + 1 < n && utf8[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}
