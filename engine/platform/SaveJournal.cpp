/*
 * Turns a set of save files into one text and back. encode() writes a header, one length-prefixed
 * entry per file and an end mark; decode() walks the same layout with a JournalReader and gives
 * back the whole set or nothing. Both directions pass names through isPlainName(), so they agree
 * on what a name may be.
 */
#include "engine/platform/SaveJournal.h"

#include <charconv>

namespace eng {

namespace {

constexpr std::string_view kHeader = "save journal 1\n";
constexpr std::string_view kFileTag = "file ";
constexpr std::string_view kEnd = "end\n";

// A name that cannot lead out of the folder, whatever wrote the journal, nor stand for a file the write
// itself uses (the journal, a temporary file).
bool isPlainName(std::string_view name) {
    // A space or newline would break the entry line. The explicit length 4 keeps the zero byte in
    // the search set, where a plain literal would stop before it.
    return !name.empty() && name != "." && name != ".." && name != SaveJournal::kFileName &&
           !name.ends_with(".tmp") &&
           name.find_first_of(std::string_view("/ \n\0", 4)) == std::string_view::npos;
}

// Reads the journal front to back; every step refuses what encode() would not have written.
class JournalReader {
  public:
    // Holds only a view, so the text must outlive the reader.
    explicit JournalReader(std::string_view text) : rest_(text) {}

    // Consumes nothing on a mismatch, which lets decode() try the file tag and then the end mark
    // at the same spot.
    bool take(std::string_view expected) {
        if (!rest_.starts_with(expected))
            return false;
        rest_.remove_prefix(expected.size());
        return true;
    }
    bool atEnd() const { return rest_.empty(); }

    // "NAME LENGTH\n"
    bool fileLine(std::string& name, size_t& length) {
        size_t space = rest_.find(' ');
        size_t newline = rest_.find('\n');
        if (space == std::string_view::npos || newline == std::string_view::npos || newline < space)
            return false;
        name = std::string(rest_.substr(0, space));
        std::string_view digits = rest_.substr(space + 1, newline - space - 1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
        // Accepts only the form std::to_string writes: "0" and "12" pass, "012" and an empty
        // length do not.
        bool canonical = !digits.empty() && (digits[0] != '0' || digits.size() == 1);
        if (!canonical || error != std::errc() || end != digits.data() + digits.size())
            return false;
        rest_.remove_prefix(newline + 1);
        return isPlainName(name);
    }

    bool bytes(size_t length, std::string& out) {
        if (rest_.size() < length + 1 || rest_[length] != '\n')
            return false;
        out = std::string(rest_.substr(0, length));
        // Skips the content and the newline that closes it.
        rest_.remove_prefix(length + 1);
        return true;
    }

  private:
    std::string_view rest_;
};

}  // namespace

std::optional<std::string> SaveJournal::nameIn(const std::string& folder, const std::string& path) {
    // With folder "saves", "saves/a.txt" passes and "saves2/a.txt" fails at the slash test. The
    // size test comes first, so that index is valid and the name has at least one character.
    if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
        path[folder.size()] != '/')
        return std::nullopt;
    std::string name = path.substr(folder.size() + 1);
    if (!isPlainName(name))
        return std::nullopt;
    return name;
}

std::string SaveJournal::encode(const SaveSet& set, const std::string& folder) {
    std::string out(kHeader);
    for (const SaveFile& file : set.files) {
        out += kFileTag;
        out += nameIn(folder, file.path).value_or("");
        out += ' ' + std::to_string(file.text.size()) + '\n';
        // Copied unescaped, since the length marks where it stops: "hello" in a.txt becomes "file
        // a.txt 5", a newline, "hello" and a newline. Content that itself contains "end" does no
        // harm.
        out += file.text;
        out += '\n';
    }
    out += kEnd;
    return out;
}

std::optional<SaveSet> SaveJournal::decode(const std::string& text, const std::string& folder) {
    JournalReader reader(text);
    if (!reader.take(kHeader))
        return std::nullopt;
    SaveSet set;
    while (reader.take(kFileTag)) {
        std::string name;
        size_t length = 0;
        SaveFile file;
        if (!reader.fileLine(name, length) || !reader.bytes(length, file.text))
            return std::nullopt;
        file.path = folder + "/" + name;
        // A second entry for the same path refuses the whole journal rather than choosing between
        // the two.
        if (set.find(file.path))
            return std::nullopt;
        set.files.push_back(std::move(file));
    }
    // A text cut off after a complete entry still lacks the end mark, and bytes after the mark are
    // refused too.
    if (!reader.take(kEnd) || !reader.atEnd())
        return std::nullopt;
    return set;
}

}  // namespace eng
