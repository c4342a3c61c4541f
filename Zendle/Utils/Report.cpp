/*
 * Formats and emits error reports. Each er call turns its message and the caller's
 * std::source_location into one timestamped line, which reaches the log sink with the "ERR: " and
 * "er: " prefixes, unless shouldLog is false; the text then goes to pr, which drops it. The
 * function part comes from functionText, which reduces a compiler-printed signature to the
 * unqualified name with one "_:" per parameter. It uses bracket-depth scans so that commas and
 * blanks inside template arguments are ignored. A fixed table maps each error domain to its name
 * in both directions.
 */
#include "Zendle/Utils/Report.h"

#include <array>
#include <utility>

#include "Zendle/Ext/Date+.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Loc.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"

namespace zendle {
namespace {

// Both lookups scan this table linearly: a case missing from it makes toString answer an empty
// view and the reverse lookup answer nothing.
constexpr std::array<std::pair<VeskErrorDomain, std::string_view>, 24> kDomainNames{{
    {VeskErrorDomain::debug, "debug"},
    {VeskErrorDomain::general, "general"},
    {VeskErrorDomain::syncer, "syncer"},
    {VeskErrorDomain::syncerMedia, "syncerMedia"},
    {VeskErrorDomain::cloudKit, "cloudKit"},
    {VeskErrorDomain::realm, "realm"},
    {VeskErrorDomain::httpFailedOnce, "httpFailedOnce"},
    {VeskErrorDomain::httpFailedTwice, "httpFailedTwice"},
    {VeskErrorDomain::calendar, "calendar"},
    {VeskErrorDomain::dispatchGroup, "dispatchGroup"},
    {VeskErrorDomain::weather, "weather"},
    {VeskErrorDomain::memory, "memory"},
    {VeskErrorDomain::markdown, "markdown"},
    {VeskErrorDomain::mainThread, "mainThread"},
    {VeskErrorDomain::readWriteQueue, "readWriteQueue"},
    {VeskErrorDomain::todo, "todo"},
    {VeskErrorDomain::location, "location"},
    {VeskErrorDomain::dupe, "dupe"},
    {VeskErrorDomain::media, "media"},
    {VeskErrorDomain::mediaLoc, "mediaLoc"},
    {VeskErrorDomain::syncerCalTitles, "syncerCalTitles"},
    {VeskErrorDomain::substr, "substr"},
    {VeskErrorDomain::conflict, "conflict"},
    {VeskErrorDomain::curTopic, "curTopic"},
}};

// Angle brackets count as nesting too, so commas and blanks inside template arguments are never
// taken as separators.
bool isOpen(char c) { return c == '(' || c == '<' || c == '[' || c == '{'; }
bool isClose(char c) { return c == ')' || c == '>' || c == ']' || c == '}'; }

// Drops trailing blanks and the qualifiers that may follow a parameter list.
std::string_view stripTrailingQualifiers(std::string_view s) {
    static constexpr std::array<std::string_view, 6> kQualifiers{" const", " volatile", " &&", " &", " noexcept",
                                                                 " override"};
    // The loop repeats until a pass removes nothing, because one pass checks the list in a fixed
    // order. For "f() const noexcept" the first pass strips " noexcept" (" const" did not match
    // yet), the second strips " const", and the third finds nothing.
    bool changed = true;
    while (changed) {
        changed = false;
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        for (auto q : kQualifiers) {
            // The strict size test keeps at least one character, so a bare qualifier is never
            // stripped to empty.
            if (s.size() > q.size() && s.substr(s.size() - q.size()) == q) {
                s.remove_suffix(q.size());
                changed = true;
            }
        }
    }
    return s;
}

// The number of parameters in the text between a parameter list's parentheses.
std::size_t parameterCount(std::string_view params) {
    while (!params.empty() && params.front() == ' ') params.remove_prefix(1);
    while (!params.empty() && params.back() == ' ') params.remove_suffix(1);
    // Any other non-empty text holds at least one parameter, and each comma at depth zero adds
    // one, so "std::map<int, int> m, int x" counts 2.
    if (params.empty() || params == "void") return 0;
    std::size_t count = 1;
    int depth = 0;
    for (char c : params) {
        if (isOpen(c)) {
            ++depth;
        } else if (isClose(c)) {
            // An unmatched closer does not drive the depth negative, so later commas still count.
            if (depth > 0) --depth;
        } else if (c == ',' && depth == 0) {
            ++count;
        }
    }
    return count;
}

// The last path component of a file path, without its last extension.
std::string fileStem(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // Trailing slashes are already gone, so "a/b/" gives "b"; with no slash left, the whole text
    // is the name.
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    // "Report.cpp" becomes "Report" and "a.tar.gz" becomes "a.tar", while ".profile" stays whole
    // because its only dot is first.
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

// Hands the final text of a report to the sink.
void sinkReport(const std::string& text) { fnd::LogSink::write("er: " + text); }

}  // namespace

std::string_view toString(VeskErrorDomain domain) {
    for (const auto& [d, name] : kDomainNames) {
        if (d == domain) return name;
    }
    return {};
}

std::optional<VeskErrorDomain> veskErrorDomainFromString(std::string_view text) {
    for (const auto& [d, name] : kDomainNames) {
        if (name == text) return d;
    }
    return std::nullopt;
}

SrcLoc SrcLoc::from(const std::source_location& loc) {
    return SrcLoc{loc.file_name(), loc.line(), functionText(loc.function_name())};
}

std::string functionText(std::string_view sig) {
    // A template's "[with T = ...]" suffix.
    if (!sig.empty() && sig.back() == ']') {
        auto with = sig.rfind(" [with ");
        if (with != std::string_view::npos) sig = sig.substr(0, with);
    }
    // A lambda names its enclosing function; a lambda outside any function (the initialiser of
    // a global) names the module.
    if (sig.starts_with("<lambda")) return "Zendle";
    // Cutting at "::<lambda" leaves the enclosing function's signature, which the rest of the walk
    // then treats like any other.
    if (auto lambda = sig.find("::<lambda"); lambda != std::string_view::npos) sig = sig.substr(0, lambda);
    sig = stripTrailingQualifiers(sig);
    if (sig.empty() || sig.back() != ')') {
        // No parameter list (should not happen for a function): the last name component.
        auto colons = sig.rfind("::");
        // For example "zendle::value" gives "value".
        return std::string(colons == std::string_view::npos ? sig : sig.substr(colons + 2));
    }
    // The parameter list: the parenthesis that matches the final one.
    int depth = 0;
    std::size_t open = std::string_view::npos;
    // Scanning from the end, each ')' raises the depth and each '(' lowers it; the '(' that brings
    // it back to zero opens the final parameter list, so parentheses nested inside parameter types
    // are passed over.
    for (std::size_t i = sig.size(); i-- > 0;) {
        if (sig[i] == ')') {
            ++depth;
        } else if (sig[i] == '(') {
            if (--depth == 0) {
                open = i;
                break;
            }
        }
    }
    if (open == std::string_view::npos) return std::string(sig);
    // The length sig.size() - open - 2 leaves out both the '(' and the final ')': for "f(int,
    // char)" open is 1 and the slice is "int, char".
    std::size_t params = parameterCount(sig.substr(open + 1, sig.size() - open - 2));
    // The qualified name before it, back to the blank that ends the return type.
    std::size_t start = 0;
    depth = 0;
    // Walking back from the '(' with the bracket roles swapped, the first blank at depth zero ends
    // the return type. Blanks inside "std::map<int, int>" are skipped, and with no such blank the
    // name starts at 0.
    for (std::size_t i = open; i-- > 0;) {
        char c = sig[i];
        if (isClose(c)) {
            ++depth;
        } else if (isOpen(c)) {
            if (depth > 0) --depth;
        } else if (c == ' ' && depth == 0) {
            start = i + 1;
            break;
        }
    }
    std::string_view qualified = sig.substr(start, open - start);
    // The unqualified name: after the last "::" outside brackets.
    std::size_t nameStart = 0;
    depth = 0;
    // Only a "::" outside brackets ends the scope, so "zendle::Box<a::b>::get" yields "get" and
    // the colons inside the template argument are skipped.
    for (std::size_t i = qualified.size(); i-- > 0;) {
        char c = qualified[i];
        if (isClose(c)) {
            ++depth;
        } else if (isOpen(c)) {
            if (depth > 0) --depth;
        } else if (c == ':' && depth == 0 && i > 0 && qualified[i - 1] == ':') {
            // "operator()" and friends keep their own brackets; skip an "operator::" impossibility.
            nameStart = i + 1;
            break;
        }
    }
    std::string out(qualified.substr(nameStart));
    out += '(';
    // For example "void zendle::save(int, const std::string&)" ends as "save(_:_:)", and a
    // function with no parameters gives "save()".
    for (std::size_t i = 0; i < params; ++i) out += "_:";
    out += ')';
    return out;
}

std::string formatLogLine(const std::string& file, std::uint32_t line, const std::string& function,
                          const std::string& message) {
    // The result reads like "<time> Report:<line>: assertOnMain(): <message>", with the file
    // shortened by fileStem.
    std::string out = timeDesc(fnd::Date::now());
    out += ' ';
    out += fileStem(file);
    out += ':';
    out += std::to_string(line);
    out += ": ";
    out += function;
    out += ": ";
    out += message;
    return out;
}

void er(const std::string& message, VeskErrorDomain domain, bool shouldLog, const std::source_location& loc) {
    std::string text = "er: " + message;
    // With shouldLog false the text goes to pr, whose body ignores it, so nothing reaches the
    // sink.
    if (!shouldLog) {
        pr(text, loc);
        return;
    }
    logErr(text, domain, loc);
}

// std::source_location::current() is evaluated here, so the report carries this function's
// location, not its caller's.
void er() { er("", VeskErrorDomain::general, true, std::source_location::current()); }

void logErr(const std::string& message, VeskErrorDomain domain, const std::source_location& loc) {
    (void)domain;
    // Converting through SrcLoc::from gives the short functionText form for the function part of
    // the line.
    SrcLoc where = SrcLoc::from(loc);
    std::string line = formatLogLine(where.file, where.line, where.function, message);
    // The inner report of "ERR: " + line is not logged again; its text ("er: ERR: " + line) is
    // the final text of the report, handed to the sink.
    sinkReport("ERR: " + line);
}

void pushEr(bool debugOnly, const std::string& message, VeskErrorDomain domain, bool shouldLog,
            const std::source_location& loc) {
    (void)debugOnly;
    // debugOnly is discarded, so pushEr reports exactly as er does.
    er(message, domain, shouldLog, loc);
}

// Both debug outputs have empty bodies, so whatever er routes here disappears.
void pr(const std::string& message, const std::source_location& loc) {
    (void)message;
    (void)loc;
}

void spr(const std::string& message, const std::source_location& loc) {
    (void)message;
    (void)loc;
}

void assert_(bool condition, const std::string& message) {
    // The default location argument is taken here, so the report points at assert_, not at the
    // caller whose condition failed.
    if (!condition) er(message);
}

bool assertOnMain() {
    if (isOnMain()) return true;
    er("Assert on Main Thread failed!!");
    return false;
}

bool isOnMain() { return dispatch::MainLoop::isMainThread(); }

// Casting the enum gives its declaration position: Err::notFound becomes code 1.
fnd::Error toError(Err e) { return fnd::Error("Zendle.Err", static_cast<std::int64_t>(e)); }

void er(const std::optional<fnd::Error>& error, const std::source_location& loc) {
    // An absent error still produces a report, with an empty message.
    er(error ? desc(*error) : std::string(), VeskErrorDomain::general, true, loc);
}

void pushEr(bool debugOnly, const std::optional<fnd::Error>& error, VeskErrorDomain domain, bool shouldLog,
            const std::source_location& loc) {
    (void)debugOnly;
    er(error ? desc(*error) : std::string(), domain, shouldLog, loc);
}

std::string errorInfo(const std::optional<fnd::Error>& error) {
    if (!error) return "no error info.";
    return "error: " + desc(*error) + ", userInfo: " + fnd::Value(error->userInfo()).description();
}

std::optional<std::u16string> errorText(const std::optional<fnd::Error>& error) {
    if (!error) return std::nullopt;
    // loc supplies the localized word, and desc is converted with fnd::u16 before joining.
    return loc("error") + u": " + fnd::u16(desc(*error));
}

}  // namespace zendle
