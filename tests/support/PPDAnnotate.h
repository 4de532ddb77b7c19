// Standard PPDs made into the vendor's kind, for the golden corpus dumps and
// the parse benchmark: the same text for both.
#ifndef NUV_TESTS_PPDANNOTATE_H
#define NUV_TESTS_PPDANNOTATE_H

#include <set>
#include <string>

namespace ppdannotate {

// A "*%NUVFlags *Key: Command" line before each "*OpenUI *Key..." line
// announces the block, so every standard option becomes a control (without
// a group, so an orphan).
inline std::string Annotate(std::string const& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, 8, "*OpenUI ") == 0) {
            size_t key = at + 8;
            while (key < next && (text[key] == ' ' || text[key] == '\t'))
                ++key;
            size_t keyEnd = key;
            while (keyEnd < next && text[keyEnd] != '/' && text[keyEnd] != ':' && text[keyEnd] != '\r' &&
                   text[keyEnd] != '\n' && text[keyEnd] != ' ')
                ++keyEnd;
            if (keyEnd > key)
                out += "*%NUVFlags " + text.substr(key, keyEnd - key) + ": Command\n";
        }
        out.append(text, at, next - at);
        at = next;
    }
    return out;
}

inline bool IsKeywordEnd(char c)
{
    return c == ' ' || c == '\t' || c == ':' || c == '/' || c == '\r' || c == '\n' || c == '"';
}

// The text copied `copies` times, without its first (header) line in the
// copies after the first; in copy n (from 1) every UI keyword "*Key" of the
// text, and its "*DefaultKey", gets the suffix "_n", so that every copy
// brings new controls and constraints between them.
inline std::string Replicate(std::string const& text, int copies)
{
    std::set<std::string> keys;
    for (size_t at = text.find("*OpenUI "); at != std::string::npos; at = text.find("*OpenUI ", at + 1)) {
        size_t key = at + 9; // after the '*' of the key
        size_t end = key;
        while (end < text.size() && !IsKeywordEnd(text[end]))
            ++end;
        if (end > key && text[key - 1] == '*')
            keys.insert(text.substr(key, end - key));
    }
    size_t firstLine = text.find('\n');
    std::string body = firstLine == std::string::npos ? "" : text.substr(firstLine + 1);
    std::string out = text;
    if (!out.empty() && out.back() != '\n')
        out += "\n";
    for (int n = 1; n < copies; ++n) {
        std::string suffix = "_" + std::to_string(n);
        size_t at = 0;
        while (at < body.size()) {
            size_t star = body.find('*', at);
            if (star == std::string::npos) {
                out.append(body, at, std::string::npos);
                break;
            }
            out.append(body, at, star + 1 - at);
            size_t end = star + 1;
            while (end < body.size() && !IsKeywordEnd(body[end]))
                ++end;
            std::string word = body.substr(star + 1, end - star - 1);
            out += word;
            if (keys.count(word) || (word.compare(0, 7, "Default") == 0 && keys.count(word.substr(7))))
                out += suffix;
            at = end;
        }
        if (!out.empty() && out.back() != '\n')
            out += "\n";
    }
    return out;
}

} // namespace ppdannotate

#endif
