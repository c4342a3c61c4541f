/*
 * Keeps a URL as its text and splits that text again into RFC 3986 parts on every call: `split`
 * checks the characters and returns views for scheme, authority, path, query and fragment, and the
 * accessors decode from those views. `parse` accepts only text that `split` marks valid. `fileURL`
 * and `appendingPathComponent` build new text by percent-escaping with `escapePath`. Apart from
 * the stored text, the methods share no state.
 */
#include "platform/foundation/URL.h"

#include <filesystem>

namespace fnd {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character that isHex accepted; `| 0x20` lowercases letters, so 'B' (0x42) becomes 'b'
// and gives 11.
int hexValue(char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isReserved(char c) {
    switch (c) {
        case ':': case '/': case '?': case '#': case '[': case ']': case '@':
        case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
        case ';': case '=': return true;
        default: return false;
    }
}
// Characters a path keeps unescaped when we build one.
bool isPathChar(char c) {
    return isUnreserved(c) || c == '/' || c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' ||
           c == ')' || c == '*' || c == '+' || c == ',' || c == ';' || c == '=' || c == ':' || c == '@';
}

// Each byte outside isPathChar becomes an uppercase %XX escape, including '%' itself and every
// byte of a multi-byte UTF-8 character; a space gives "%20".
std::string escapePath(std::string_view s) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : s) {
        if (isPathChar(c)) {
            out += c;
        } else {
            auto u = static_cast<unsigned char>(c);
            out += '%';
            out += digits[u >> 4];
            out += digits[u & 0x0F];
        }
    }
    return out;
}

std::string percentDecode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' needs two hex digits after it; a truncated or malformed escape such as "%2" or
        // "%zz" is copied as it stands. The decoded bytes are not checked again, so the result may
        // hold any byte.
        if (s[i] == '%' && i + 2 < s.size() && isHex(s[i + 1]) && isHex(s[i + 2])) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The pieces of a URL reference (RFC 3986 section 3), as views into its text.
struct Parts {
    bool valid = false;
    std::string_view scheme;
    bool hasAuthority = false;
    std::string_view authority;
    std::string_view path;
    bool hasQuery = false;
    std::string_view query;
    bool hasFragment = false;
    std::string_view fragment;
};

bool validScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0])) return false;
    for (char c : s)
        if (!(isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.')) return false;
    return true;
}

// The first pass rejects the whole text on any character or escape that is not allowed. The
// fragment then starts at the first '#', the query at the first '?' before it, and the scheme ends
// at a colon with no '/' before it, so "a/b:c" has no scheme and "x:y" has scheme "x".
Parts split(std::string_view text) {
    Parts p;
    if (text.empty()) return p;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return p;
        } else if (!isUnreserved(c) && !isReserved(c)) {
            return p;  // spaces, controls, non-ASCII bytes, "\"<>\\^`{|}"
        }
    }
    std::string_view rest = text;
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        p.hasFragment = true;
        p.fragment = rest.substr(hash + 1);
        // A second '#' leaves the parts invalid.
        if (p.fragment.find('#') != std::string_view::npos) return p;
        rest = rest.substr(0, hash);
    }
    if (auto q = rest.find('?'); q != std::string_view::npos) {
        p.hasQuery = true;
        p.query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    if (auto colon = rest.find(':'); colon != std::string_view::npos) {
        std::string_view head = rest.substr(0, colon);
        if (head.find('/') == std::string_view::npos) {
            // A colon in the first segment: a scheme, or nothing valid.
            if (!validScheme(head)) return p;
            p.scheme = head;
            rest = rest.substr(colon + 1);
        }
    }
    if (rest.substr(0, 2) == "//") {
        p.hasAuthority = true;
        rest = rest.substr(2);
        std::size_t end = rest.find('/');
        p.authority = rest.substr(0, end);
        rest = rest.substr(end == std::string_view::npos ? rest.size() : end);
        // The port, when there is one, is digits.
        std::string_view hostPort = p.authority;
        if (auto at = hostPort.rfind('@'); at != std::string_view::npos) hostPort = hostPort.substr(at + 1);
        // A colon counts as a port separator only after any ']', so an IPv6 literal such as
        // "[::1]" has no port. An empty port, as in "h:", passes.
        std::size_t close = hostPort.rfind(']');
        std::size_t portColon = hostPort.rfind(':');
        if (portColon != std::string_view::npos && (close == std::string_view::npos || portColon > close)) {
            for (char c : hostPort.substr(portColon + 1))
                if (!isDigit(c)) return p;
        }
    }
    p.path = rest;
    p.valid = true;
    return p;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    if (!split(text).valid) return std::nullopt;
    return URL(std::string(text));
}

URL URL::fileURL(const std::string& path) {
    std::string abs = path;
    // An empty or relative path is joined to the current directory. If that lookup fails, cwd is
    // empty, so "a" becomes "/a".
    if (abs.empty() || abs[0] != '/') {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).string();
        abs = cwd + (cwd.ends_with('/') ? "" : "/") + abs;
    }
    return URL("file://" + escapePath(abs));
}

std::string URL::scheme() const { return std::string(split(text_).scheme); }

std::string URL::host() const {
    Parts p = split(text_);
    if (!p.hasAuthority) return {};
    std::string_view h = p.authority;
    if (auto at = h.rfind('@'); at != std::string_view::npos) h = h.substr(at + 1);
    // A bracketed host is returned without its brackets and without percent-decoding. An unclosed
    // '[' keeps everything after it.
    if (!h.empty() && h[0] == '[') {
        std::size_t close = h.find(']');
        return std::string(h.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    // Drops the port: "user@h:8080" gives "h".
    if (auto colon = h.rfind(':'); colon != std::string_view::npos) h = h.substr(0, colon);
    return percentDecode(h);
}

std::string URL::path() const {
    std::string decoded = percentDecode(split(text_).path);
    // A trailing slash is dropped except on the root: "/a/b/" gives "/a/b", while "/" stays.
    if (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
    return decoded;
}

std::optional<std::string> URL::query() const {
    Parts p = split(text_);
    if (!p.hasQuery) return std::nullopt;
    return std::string(p.query);
}

URL URL::appendingPathComponent(const std::string& component) const {
    if (component.empty()) return *this;
    Parts p = split(text_);
    std::string_view text = text_;
    // p.path views text_, so its end pointer minus the text start is the offset where the query or
    // fragment begins. For invalid text, everything counts as path.
    std::size_t pathEnd =
        p.valid ? static_cast<std::size_t>(p.path.data() + p.path.size() - text.data()) : text.size();
    std::string head(text.substr(0, pathEnd));
    std::string tail(text.substr(pathEnd));
    std::string comp = escapePath(component);
    bool headSlash = !head.empty() && head.back() == '/';
    std::size_t skip = 0;
    while (skip < comp.size() && comp[skip] == '/') ++skip;
    comp = comp.substr(skip);
    // "scheme://host" gains the root before its first component; a bare relative path does not.
    bool needSlash = !headSlash && (!p.path.empty() || p.hasAuthority);
    return URL(head + (needSlash ? "/" : "") + comp + tail);
}

}  // namespace fnd
