// Constraint and requirement lines, and the queries over what they recorded.
#include "NUVPPD.h"

#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <new>


#include "PPDStream.h"
#include "PPDXConstraints.h"
#include "PPDXControl.h"
#include "PPDXErrorObj.h"

namespace {

// The words of the rest of a constraint line, up to the first four.
struct ConstraintWords {
    char const* mWord[4];
    size_t mLength[4];
    int mCount;

    // The word, "" past the last.
    std::string_view Word(int which) const
    {
        return which < mCount ? std::string_view(mWord[which], mLength[which]) : std::string_view();
    }
};

#if defined(__SSE2__)
// The words of a range of 16 to 63 bytes without line ends or NULs, found
// at once from a bit a byte (what the loop below finds in such a range);
// false for any other range. `read`: where the loop stops, after the
// blanks that follow the fourth word or at the end.
bool SplitShortRange(char const* begin, size_t count, ConstraintWords& words, size_t& read)
{
    if (count < 16 || count > 63)
        return false;
    uint64_t blank = 0, stop = 0;
    for (size_t at = 0; at < count; at += 16) {
        // The last few bytes are the top of the range's last sixteen.
        size_t const left = count - at;
        char const* const from = left >= 16 ? begin + at : begin + count - 16;
        unsigned const drop = left >= 16 ? 0 : (unsigned)(16 - left);
        __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(from));
        __m128i const blanks =
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
        __m128i const lineEnds =
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
        __m128i const stops = _mm_or_si128(lineEnds, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        blank |= (uint64_t)((unsigned)_mm_movemask_epi8(blanks) >> drop) << at;
        stop |= (uint64_t)((unsigned)_mm_movemask_epi8(stops) >> drop) << at;
    }
    if (stop != 0)
        return false;
    // A word starts at a byte of a word after none, and ends at a byte of
    // none after one (the end of the range counts as none).
    uint64_t const inWord = ~blank & (((uint64_t)1 << count) - 1);
    uint64_t starts = inWord & ~(inWord << 1);
    uint64_t ends = ~inWord & (inWord << 1);
    words.mCount = 0;
    read = count;
    while (starts != 0) {
        size_t const start = (size_t)__builtin_ctzll(starts);
        size_t const end = (size_t)__builtin_ctzll(ends);
        words.mWord[words.mCount] = begin + start;
        words.mLength[words.mCount] = end - start;
        if (++words.mCount == 4) {
            // Past the range every bit is no blank.
            read = (size_t)__builtin_ctzll(~blank & (~(uint64_t)0 << end));
            break;
        }
        starts &= starts - 1;
        ends &= ends - 1;
    }
    return true;
}
#endif

// The words split at runs of blanks in one pass: what the tokeniser reads
// from a range without line ends or NULs among those words, and words
// shorter than a token may be (as in the lines the parser hands over). False,
// with nothing read, for any other range; the tokeniser then reads it.
bool SplitConstraintWords(PPDStream& stream, ConstraintWords& words)
{
    char const* const begin = stream.Cursor();
    char const* const end = stream.End();
    if (begin == NULL || end - begin > 255)
        return false;
#if defined(__SSE2__)
    size_t read;
    if (SplitShortRange(begin, (size_t)(end - begin), words, read)) {
        stream.Skip((long)read);
        return true;
    }
#endif
    char const* p = begin;
    words.mCount = 0;
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        if (p == end || words.mCount == 4)
            break;
        char const* const word = p;
        p = PPDX::FindWordEnd(p, end, begin, false);
        // A line end or a NUL among the words read is the tokeniser's to
        // read, by its own rules.
        if (p == word || (p < end && *p != ' ' && *p != '\t'))
            return false;
        words.mWord[words.mCount] = word;
        words.mLength[words.mCount] = (size_t)(p - word);
        ++words.mCount;
    }
    stream.Skip((long)(p - begin));
    return true;
}

} // namespace

PPDXErrorObj* NUVPPD::ParseUIConstraint(PPDStream& stream, bool requires)
{
    char keyword1[256], token[256], option1[256], keyword2[256], option2[256];
    option1[0] = keyword2[0] = option2[0] = 0;
    ConstraintWords words;
    if (SplitConstraintWords(stream, words)) {
        if (words.mCount == 0)
            return NULL; // nothing read, nothing recorded
        if (words.mCount == 1)
            return new (std::nothrow) PPDXErrorObj(kPPDXErrConstraintWithoutKeyword, false);
        // A second word that is a keyword has no option before it.
        bool const keywordSecond = words.mWord[1][0] == '*';
        std::string_view const key2 = words.Word(keywordSecond ? 1 : 2);
        if (key2.empty())
            return new (std::nothrow) PPDXErrorObj(kPPDXErrConstraintWithoutKeyword, false);
        PPDXConstraints::Record(requires ? mRequires : mConstraints, words.Word(0),
                                keywordSecond ? std::string_view() : words.Word(1), key2,
                                words.Word(keywordSecond ? 2 : 3));
        return NULL;
    }
    stream.SkipWhiteSpace();
    if (!NextToken(stream, keyword1, " \t", true))
        return NULL; // nothing read, nothing recorded
    stream.SkipWhiteSpace();
    if (!NextToken(stream, token, " \t", true))
        return new (std::nothrow) PPDXErrorObj(kPPDXErrConstraintWithoutKeyword, false);
    if (token[0] == '*') {
        strcpy(keyword2, token);
    } else {
        strcpy(option1, token);
        stream.SkipWhiteSpace();
        if (!NextToken(stream, keyword2, " \t", true))
            keyword2[0] = 0;
    }
    if (keyword2[0] == 0)
        return new (std::nothrow) PPDXErrorObj(kPPDXErrConstraintWithoutKeyword, false);
    stream.SkipWhiteSpace();
    if (!NextToken(stream, option2, " \t", true))
        option2[0] = 0;
    PPDXConstraints::Record(requires ? mRequires : mConstraints, keyword1, option1, keyword2, option2);
    return NULL;
}

long NUVPPD::GetConstraintList(void* control, long item, SharedConstraintRec** records)
{
    return CommonGetForestList(static_cast<PPDXControl*>(control), item, records, mConstraints);
}

long NUVPPD::GetRequiresList(void* control, SharedConstraintRec** records)
{
    // Requirements are asked for per control, so the item number is fixed at 0.
    return CommonGetForestList(static_cast<PPDXControl*>(control), 0, records, mRequires);
}

long NUVPPD::CommonGetForestList(PPDXControl* control, long item, SharedConstraintRec** records,
                                 ConstraintForest* forest)
{
    return PPDXConstraints::CommonGetForestList(mKeywordIndex, control, item, records, forest);
}

void NUVPPD::ProcessConstraintList(ItemConstraintList const* list, SharedConstraintRec* records, unsigned long first,
                                   unsigned long count)
{
    PPDXConstraints::ProcessConstraintList(mKeywordIndex, list, records, first, count);
}

void NUVPPD::ReleaseConstraintList(SharedConstraintRec*& records)
{
    PPDXConstraints::ReleaseList(records);
}

void NUVPPD::ReleaseRequiresList(SharedConstraintRec*& records)
{
    PPDXConstraints::ReleaseList(records);
}

long NUVPPD::DumpConstraintMap(FILE* file, ConstraintForest* forest, char* title)
{
    return PPDXConstraints::DumpConstraintMap(file, mKeywordIndex, forest, title);
}
