#include "tools/throughput/engine/ObjectScan.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/Text.h"

namespace lp::throughput {
namespace {

constexpr std::array<std::string_view, 4> kReferenceAttributes = {"src", "background", "codebase", "url"};
// The attributes a tag keeps: the references and what a refresh is read from. Only these, so that a tag of
// a million attributes costs no more than reading it.
constexpr std::array<std::string_view, 6> kKeptAttributes = {"src", "background", "codebase",
                                                             "url", "http-equiv", "content"};
// Elements whose content is text up to their end tag, never markup (HTML 13.1.2, raw text and escapable
// raw text elements).
constexpr std::array<std::string_view, 8> kTextElements = {"script",  "style",    "xmp",      "iframe",
                                                           "noembed", "noframes", "textarea", "title"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

bool OneOf(std::string_view name, const auto& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct Attribute {
    std::string name;  // lower case
    std::string_view value;
};

struct Tag {
    std::string name;  // lower case
    std::vector<Attribute> attributes;

    std::optional<std::string_view> Value(std::string_view wanted) const {
        for (const Attribute& attribute : attributes) {
            if (attribute.name == wanted) {
                return attribute.value;
            }
        }
        return std::nullopt;
    }
};

class Reader final {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_at >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_at]; }
    void Skip(std::size_t count = 1) { m_at = std::min(m_text.size(), m_at + count); }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(m_text[m_at])) {
            ++m_at;
        }
    }
    bool StartsWith(std::string_view text) const { return m_text.substr(m_at).starts_with(text); }
    // Moves past the next occurrence of text; false (at the end) when there is none.
    bool SkipPast(std::string_view text) {
        const std::size_t found = m_text.find(text, m_at);
        m_at = found == std::string_view::npos ? m_text.size() : found + text.size();
        return found != std::string_view::npos;
    }
    std::string_view TakeWhile(const auto& keep) {
        const std::size_t from = m_at;
        while (!AtEnd() && keep(m_text[m_at])) {
            ++m_at;
        }
        return m_text.substr(from, m_at - from);
    }
    // Moves past the end tag of a text element, whose name is in any case.
    void SkipTextOf(std::string_view element) {
        while (SkipPast("</")) {
            const std::string_view name = m_text.substr(m_at, element.size());
            const char after = m_at + element.size() < m_text.size() ? m_text[m_at + element.size()] : '>';
            if (EqualsNoCase(name, element) && (IsBlank(after) || after == '/' || after == '>')) {
                SkipPast(">");
                return;
            }
        }
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// An attribute's value after its "=": quoted to the matching quote, or unquoted to a blank or ">".
// nullopt for a quote left open, which ends the document inside the tag.
std::optional<std::string_view> ReadValue(Reader& in) {
    in.SkipBlanks();
    const char quote = in.Peek();
    if (quote == '"' || quote == '\'') {
        in.Skip();
        const std::string_view value = in.TakeWhile([quote](char c) { return c != quote; });
        if (in.AtEnd()) {
            return std::nullopt;
        }
        in.Skip();
        return value;
    }
    return in.TakeWhile([](char c) { return !IsBlank(c) && c != '>'; });
}

// A start tag from just after its "<" to just after its ">"; nullopt when the document ends inside it.
std::optional<Tag> ReadTag(Reader& in) {
    Tag tag;
    tag.name = Lowered(in.TakeWhile([](char c) { return !IsBlank(c) && c != '/' && c != '>'; }));
    for (;;) {
        in.TakeWhile([](char c) { return IsBlank(c) || c == '/'; });
        if (in.AtEnd()) {
            return std::nullopt;
        }
        if (in.Peek() == '>') {
            in.Skip();
            return tag;
        }
        // A name may begin with "=" (HTML 13.2.5.32); after that it ends at "=".
        std::string name(1, in.Peek());
        in.Skip();
        name += in.TakeWhile([](char c) { return !IsBlank(c) && c != '/' && c != '>' && c != '='; });
        in.SkipBlanks();
        std::string_view value;
        if (in.Peek() == '=') {
            in.Skip();
            const auto read = ReadValue(in);
            if (!read) {
                return std::nullopt;
            }
            value = *read;
        }
        name = Lowered(name);
        if (OneOf(name, kKeptAttributes) && !tag.Value(name)) {
            tag.attributes.push_back({std::move(name), value});
        }
    }
}

// The URL of a refresh's content, "5; url=next.html" (HTML 4.2.5.3, the shared declarative refresh steps).
std::string_view RefreshUrl(std::string_view content) {
    Reader in(content);
    in.SkipBlanks();
    if (in.TakeWhile([](char c) { return (c >= '0' && c <= '9') || c == '.'; }).empty()) {
        return {};
    }
    if (in.AtEnd() || !(IsBlank(in.Peek()) || in.Peek() == ';' || in.Peek() == ',')) {
        return {};
    }
    in.SkipBlanks();
    if (in.Peek() == ';' || in.Peek() == ',') {
        in.Skip();
    }
    in.SkipBlanks();
    // "url =" is passed over as far as it goes; where it stops matching, the URL begins.
    const auto skipName = [&in] {
        for (const char letter : std::string_view("url")) {
            if (in.Peek() != letter && in.Peek() != letter - 'a' + 'A') {
                return;
            }
            in.Skip();
        }
        in.SkipBlanks();
        if (in.Peek() == '=') {
            in.Skip();
            in.SkipBlanks();
        }
    };
    skipName();
    const char quote = in.Peek();
    if (quote == '"' || quote == '\'') {
        in.Skip();
        return in.TakeWhile([quote](char c) { return c != quote; });
    }
    return in.TakeWhile([](char) { return true; });
}

void TakeReferences(const Tag& tag, std::vector<std::string>& found) {
    const auto take = [&found](std::string_view value) {
        std::string reference = Trim(value.substr(0, kMaxReference));
        if (!reference.empty()) {
            found.push_back(std::move(reference));
        }
    };
    for (const Attribute& attribute : tag.attributes) {
        if (OneOf(attribute.name, kReferenceAttributes)) {
            take(attribute.value);
        }
    }
    if (tag.name == "meta" && EqualsNoCase(tag.Value("http-equiv").value_or(""), "refresh")) {
        take(RefreshUrl(tag.Value("content").value_or("")));
    }
}

}  // namespace

std::vector<std::string> FindEmbeddedObjects(std::string_view document) {
    std::vector<std::string> found;
    Reader in(document);
    while (in.SkipPast("<")) {
        if (in.StartsWith("!--")) {
            in.Skip(3);
            // "<!-->" and "<!--->" are whole comments too (HTML 13.2.5.43).
            if (in.StartsWith(">") || in.StartsWith("->")) {
                in.SkipPast(">");
            } else {
                in.SkipPast("-->");
            }
            continue;
        }
        if (in.Peek() == '/') {
            in.Skip();
            // An end tag is read as a start tag is, its attributes (which nothing takes) included.
            if (!IsLetter(in.Peek())) {
                in.SkipPast(">");  // "</>" is nothing, "</ ..." a bogus comment
            } else if (!ReadTag(in)) {
                break;
            }
            continue;
        }
        if (in.Peek() == '!' || in.Peek() == '?') {
            in.SkipPast(">");  // a doctype or a bogus comment
            continue;
        }
        if (!IsLetter(in.Peek())) {
            continue;  // a "<" of the text
        }
        const std::optional<Tag> tag = ReadTag(in);
        if (!tag) {
            break;
        }
        TakeReferences(*tag, found);
        if (tag->name == "plaintext") {
            break;
        }
        if (OneOf(tag->name, kTextElements)) {
            in.SkipTextOf(tag->name);
        }
    }
    return found;
}

}  // namespace lp::throughput
