/*
 * Checks fnd::URL through tables of cases. Strict parsing must reject text that is empty, needs
 * escaping, is not ASCII, has a broken escape or has a malformed structure. For accepted text it
 * must give back the exact input from absoluteString(), along with the scheme, host, decoded path
 * and optional query. The second test builds file URLs from filesystem paths, where spaces and
 * non-ASCII bytes come out percent-encoded and relative paths become absolute, then appends path
 * components and checks that each result parses again.
 */
#include <gtest/gtest.h>

#include "platform/foundation/URL.h"

TEST(URL, StrictParsing) {
    struct Case {
        const char* text;
        bool valid;
        const char* scheme = "";
        const char* host = "";
        const char* path = "";
        // query() is nullopt when the text has no '?', and an empty string when the '?' has
        // nothing after it; two of the cases below tell these apart.
        std::optional<std::string> query = std::nullopt;
    };
    const Case cases[] = {
        {"", false},
        {"a b", false},                      // needs escaping
        {"http://x.y/a b", false},
        {"应用", false},                      // non-ASCII
        {"http://x.y/<p>", false},
        {"%zz", false},                      // a broken escape
        {"%4", false},
        {"a#b#c", false},
        {"1abc:x", false},                   // a colon in a first segment that is no scheme
        {"http://x.y:8o/", false},           // a port that is not digits
        {"abc", true, "", "", "abc"},
        {"/a/b/", true, "", "", "/a/b"},     // the trailing slash is not part of path()
        {"zendle://add/note", true, "zendle", "add", "/note"},
        {"zendle://add", true, "zendle", "add", ""},
        {"https://x.y/p?q=1", true, "https", "x.y", "/p", "q=1"},
        {"https://x.y/p?", true, "https", "x.y", "/p", ""},
        {"https://x.y/p#frag", true, "https", "x.y", "/p"},
        {"http://u:pw@[::1]:8080/%E4%BD%A0%20x", true, "http", "::1", "/你 x"},
        {"mailto:a@b.c", true, "mailto", "", "a@b.c"},
        {"file:///tmp/a%20b.txt", true, "file", "", "/tmp/a b.txt"},
    };
    for (const auto& c : cases) {
        auto url = fnd::URL::parse(c.text);
        ASSERT_EQ(url.has_value(), c.valid) << c.text;
        if (!url) continue;
        // Accepted text must come back byte for byte, so parsing keeps the original escaped
        // spelling even though path() returns it decoded.
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
    }
}

TEST(URL, FileURLsAndAppendingComponents) {
    fnd::URL file = fnd::URL::fileURL("/tmp/a b/应.txt");
    EXPECT_EQ(file.absoluteString(), "file:///tmp/a%20b/%E5%BA%94.txt");
    EXPECT_TRUE(file.isFileURL());
    EXPECT_EQ(file.path(), "/tmp/a b/应.txt");
    // Parsing the encoded text must give a URL equal to the one fileURL built, so the encoding
    // round-trips.
    EXPECT_EQ(fnd::URL::parse(file.absoluteString()), file);

    fnd::URL relative = fnd::URL::fileURL("rel/x");
    // front() needs a non-empty path. The prefix depends on where the relative path is resolved,
    // so only the leading slash and the tail are checked.
    EXPECT_EQ(relative.path().front(), '/');  // made absolute
    EXPECT_TRUE(relative.path().ends_with("/rel/x"));

    struct Case {
        const char* base;
        const char* component;
        const char* result;
    };
    // Appending adds exactly one slash, whether the base ends in one or the component starts with
    // one. Query and fragment stay after the new path, and an empty component leaves the URL
    // unchanged.
    const Case cases[] = {
        {"file:///tmp/dir", "x y", "file:///tmp/dir/x%20y"},
        {"file:///tmp/dir/", "x", "file:///tmp/dir/x"},
        {"file:///tmp/dir", "/x", "file:///tmp/dir/x"},
        {"zendle://add", "note", "zendle://add/note"},
        {"https://x.y/p/?q=1#f", "r", "https://x.y/p/r?q=1#f"},
        {"abc", "d", "abc/d"},
        {"https://x.y/p", "", "https://x.y/p"},
    };
    for (const auto& c : cases) {
        auto base = fnd::URL::parse(c.base);
        ASSERT_TRUE(base) << c.base;
        fnd::URL appended = base->appendingPathComponent(c.component);
        EXPECT_EQ(appended.absoluteString(), c.result);
        // Each appended URL must also pass strict parsing, so the space in the first case has to
        // come out escaped.
        EXPECT_TRUE(fnd::URL::parse(appended.absoluteString())) << c.result;
    }
}
