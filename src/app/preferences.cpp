/*
 * Holds the preferences file as an ordered list of parsed lines. load() reads the bytes through
 * readFileBytes and hands them to parse(), which sorts each line into an entry, a comment, a group
 * or other text. The read and write methods find entries with a case-blind key search over that
 * list. serialize() rebuilds the text from the list, and save() writes it through
 * writeFileReplacing. parse() clears the list first, so load() starts from an empty file even when
 * the read fails.
 */
#include "app/preferences.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "io/image_file.h"

namespace tarnel {

namespace {

constexpr const char* kBom = "\xEF\xBB\xBF";
constexpr const char* kLineEnd = "\r\n";

// Paths are UTF-8 text; this opens them correctly on every platform.
std::filesystem::path fsPath(const std::string& utf8) {
    // Building a u8string makes the path take the bytes as UTF-8 rather than in the narrow
    // platform encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimLeft(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    // Only spaces and tabs count as blanks; an all-blank string gives an empty one.
    return s.substr(i);
}

std::string trimRight(const std::string& s) {
    std::size_t n = s.size();
    while (n > 0 && isBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

bool equalNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold, so bytes of any other character, UTF-8 sequences included, must
        // match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::int64_t parseInteger(const std::string& text) {
    // Leading blanks and one '+' are skipped because from_chars accepts neither. Text after the
    // digits is ignored, so "12px" gives 12, while "px" or a value beyond the int64 range gives 0.
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    std::int64_t value = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr == first) return 0;
    return value;
}

bool PreferencesFile::load(const std::string& path) {
    // Clearing first means a failed read leaves no lines from an earlier load.
    parse(std::string());
    std::error_code ec;
    // A missing file counts as success with no lines. If exists() itself fails (ec set), the read
    // below is still tried and reports the failure.
    if (!std::filesystem::exists(fsPath(path), ec) && !ec) return true;
    // Only a regular file of a sensible size is read: a folder, FIFO or
    // device would stop the start-up or fill the memory.
    const FileBytes file = readFileBytes(path, kMaxPreferencesBytes);
    // On failure the list stays empty from the clear above.
    if (file.error != DecodeError::None) return false;
    parse(std::string(file.bytes.begin(), file.bytes.end()));
    return true;
}

void PreferencesFile::parse(const std::string& content) {
    m_lines.clear();
    // rfind at position 0 tests only for a prefix; the three mark bytes are then skipped.
    m_bom = content.rfind(kBom, 0) == 0;
    std::size_t pos = m_bom ? 3 : 0;
    while (pos < content.size()) {
        // Lines end in CR LF, LF or CR alone.
        std::size_t end = content.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = content.size();
        const std::string raw = content.substr(pos, end - pos);
        // A CR LF pair is taken as one ending; any other ending steps one byte. Example: "a\r\nb"
        // finds end 1 and moves pos to 3. At the end of the content pos goes past the size and the
        // loop stops.
        pos = end + (content.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        const std::string text = trimLeft(raw);
        // Blank and blank-only lines are dropped here, so they are gone after the next save.
        if (trimRight(text).empty()) continue;
        Line line;
        // text is not empty here, because all-blank lines were skipped above.
        if (text[0] == ';') {
            line.kind = Kind::Comment;
            // Stored without the marker and its blanks, so that writing it
            // back as "; text" is stable over any number of rewrites.
            line.key = trimRight(trimLeft(text.substr(1)));
        } else if (text[0] == '[' && trimRight(text).back() == ']') {
            line.kind = Kind::Group;
            line.key = trimRight(text);
        } else {
            // Only the first '=' splits the line, so a value may itself contain '='. The key left
            // of it may be empty.
            const std::size_t eq = text.find('=');
            if (eq == std::string::npos) {
                // Not an entry: kept as it was.
                line.kind = Kind::Other;
                line.key = trimRight(text);
            } else {
                line.kind = Kind::Entry;
                line.key = trimRight(text.substr(0, eq));
                line.value = trimRight(trimLeft(text.substr(eq + 1)));
            }
        }
        m_lines.push_back(std::move(line));
    }
}

// A linear search that returns the first matching entry. When a key repeats, the later copies are
// never read or written.
const PreferencesFile::Line* PreferencesFile::findEntry(const std::string& key) const {
    for (const Line& line : m_lines)
        if (line.kind == Kind::Entry && equalNoCase(line.key, key)) return &line;
    return nullptr;
}

std::string PreferencesFile::readText(const std::string& key, const std::string& fallback) const {
    const Line* line = findEntry(key);
    return line ? line->value : fallback;
}

std::int64_t PreferencesFile::readInteger(const std::string& key, std::int64_t fallback) const {
    const Line* line = findEntry(key);
    return line ? parseInteger(line->value) : fallback;
}

void PreferencesFile::writeText(const std::string& key, const std::string& value) {
    // findEntry points into m_lines, which this method may change, so the const is cast away to
    // update the value in place.
    if (Line* line = const_cast<Line*>(findEntry(key))) {
        line->value = value;
        return;
    }
    // Example: lines Comment, Entry, Group put the new entry at index 2, after the last entry and
    // ahead of the group. With no entry at all it goes at the end.
    std::size_t at = m_lines.size();
    for (std::size_t i = m_lines.size(); i-- > 0;) {
        if (m_lines[i].kind == Kind::Entry) {
            at = i + 1;
            break;
        }
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Line{Kind::Entry, key, value});
}

void PreferencesFile::writeInteger(const std::string& key, std::int64_t value) {
    writeText(key, std::to_string(value));
}

std::string PreferencesFile::serialize() const {
    std::string out;
    // The mark gets a line ending of its own. On the next read parse skips the empty line that
    // follows the mark, so the file stays the same over rewrites.
    if (m_bom) {
        out += kBom;
        out += kLineEnd;
    }
    for (const Line& line : m_lines) {
        switch (line.kind) {
        // Entries are always written as "key = value"; the file's own spacing around '=' is not
        // kept.
        case Kind::Entry: out += line.key + " = " + line.value; break;
        case Kind::Comment: out += "; " + line.key; break;
        case Kind::Group:
        case Kind::Other: out += line.key; break;
        }
        out += kLineEnd;
    }
    return out;
}

bool PreferencesFile::save(const std::string& path) const {
    const std::string content = serialize();
    // An empty string from writeFileReplacing means success; the lambda turns a failed write into
    // a non-empty message.
    const std::string failed = writeFileReplacing(path, [&content](ByteSink& out) {
        return out.write(reinterpret_cast<const std::uint8_t*>(content.data()), content.size())
                   ? std::string()
                   : std::string("writing failed");
    });
    return failed.empty();
}

}  // namespace tarnel
