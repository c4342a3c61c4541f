// URLs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// A URL parsed with the platform's strictness: empty text and text with characters that
// need escaping (spaces, most non-ASCII) are invalid; relative references are valid.
class URL {
public:
    static std::optional<URL> parse(std::string_view text);
    // "file://" + the path made absolute (against the working folder) and percent-encoded.
    static URL fileURL(const std::string& path);
    const std::string& absoluteString() const { return text_; }
    std::string scheme() const;     // empty for a relative reference
    std::string host() const;       // without user info, port and IPv6 brackets
    std::string path() const;       // percent-decoded, without a trailing "/" (except "/")
    std::optional<std::string> query() const;  // as written (still encoded); "" for a bare "?"
    bool isFileURL() const { return scheme() == "file"; }
    // The component percent-encoded and joined with one "/", before any query or fragment.
    URL appendingPathComponent(const std::string& component) const;
    bool operator==(const URL&) const = default;

private:
    explicit URL(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace fnd
