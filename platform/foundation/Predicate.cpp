/*
 * Parses a printf-like predicate format into a tree of Predicate nodes, evaluates that tree
 * against values fetched by key, turns it into a SQLite WHERE clause with bound parameters where
 * it can, prints it back as format text, and compares trees by structure. Parser tokenizes the
 * whole format in its constructor and takes the arguments in the order their % specifiers appear.
 * It then parses by recursive descent: OR over AND over NOT over a primary. evaluate, toSql and
 * description each recurse over subs_, and comparison nodes hold a key path, an operator, a value
 * and a case-insensitive flag. In toSql a nullopt from any node makes the whole translation
 * nullopt.
 */
#include "platform/foundation/Predicate.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/foundation/Error.h"
#include "platform/foundation/Text.h"

namespace fnd {

namespace {

// Declared noreturn so Parser::fail can end value-returning paths without a return. The message
// carries the whole format as well as the reason.
[[noreturn]] void badFormat(std::string_view format, const std::string& why) {
    throw Exception("NSInvalidArgumentException",
                    "Unable to parse the format string \"" + std::string(format) + "\" (" + why + ")");
}

// ---- value comparison ------------------------------------------------------------------

// Integers, reals, booleans and dates as numbers.
struct Number {
    // isInt says which of i or d holds the value; integers stay exact so two large int64 values
    // compare without double rounding.
    bool isInt = false;
    std::int64_t i = 0;
    double d = 0;
};

// Booleans become the integers 0 and 1, and dates become their seconds since 1970 as a double, so
// true == 1 and a date compares directly with a number. Null, text and arrays give nullopt.
std::optional<Number> numberOf(const Value& v) {
    if (const auto* b = v.asBool()) return Number{true, *b ? 1 : 0, 0};
    if (const auto* i = v.asInt()) return Number{true, *i, 0};
    if (const auto* d = v.asDouble()) return Number{false, 0, *d};
    if (const auto* t = v.asDate()) return Number{false, 0, t->secondsSince1970};
    return std::nullopt;
}

// <0, 0, >0; nullopt when not comparable (NaN included).
std::optional<int> compareNumbers(const Number& a, const Number& b) {
    // Only two integers compare exactly. A mixed pair goes through double, so 9007199254740993 and
    // 9007199254740992.0 compare equal, because the integer rounds to the double.
    if (a.isInt && b.isInt) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    const double x = a.isInt ? static_cast<double>(a.i) : a.d;
    const double y = b.isInt ? static_cast<double>(b.i) : b.d;
    // A NaN on either side fails all three tests and falls through to nullopt.
    if (x < y) return -1;
    if (x > y) return 1;
    if (x == y) return 0;
    return std::nullopt;
}

// Case-folds UTF-16 text with ICU's default folding; empty input returns at once without calling
// ICU.
std::u16string fold(std::u16string_view s) {
    if (s.empty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    // Folding can lengthen text, so the first buffer is a generous guess; on overflow n holds the
    // exact length needed and the call is made once more with that size.
    std::u16string out(s.size() * 3 + 4, u'\0');
    int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                              reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                              U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.assign(static_cast<std::size_t>(n), u'\0');
        n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                          reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                          U_FOLD_CASE_DEFAULT, &status);
    }
    // On any other ICU failure the input comes back unfolded, so a case-insensitive test then
    // compares the raw text.
    if (U_FAILURE(status)) return std::u16string(s);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Ordering of two values: nullopt when their kinds cannot be ordered against each other.
std::optional<int> compareValues(const Value& a, const Value& b, bool ci) {
    // Numbers are tried first, so a bool, an int, a double and a date order against one another.
    // Text against a number gives nullopt, not an ordering.
    auto na = numberOf(a), nb = numberOf(b);
    if (na && nb) return compareNumbers(*na, *nb);
    const auto* ta = a.asText();
    const auto* tb = b.asText();
    if (ta && tb) {
        // The case-insensitive flag only affects text; numeric pairs have already returned above
        // it.
        if (ci) return caseInsensitiveCompare(u16(*ta), u16(*tb));
        // UTF-8 byte order is the scalar order (and what SQLite's BINARY collation uses).
        const int r = ta->compare(*tb);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    return std::nullopt;
}

bool equalValues(const Value& a, const Value& b, bool ci) {
    // Null equals only null, so nil == nil is true and nil == 0 is false.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (auto r = compareValues(a, b, ci)) return *r == 0;
    // When either side is a number or text but the pair had no ordering (text against number, or
    // NaN against NaN), they are unequal. Only other kinds, such as two arrays, fall back to
    // Value's own ==.
    if (numberOf(a) || numberOf(b) || a.asText() || b.asText()) return false;
    return a == b;
}

enum class TextTest { contains, prefix, suffix };

// Both sides are converted to UTF-16 and, for [c], folded the same way before the Text.h helpers
// run. Note that in evaluate's IN the haystack is the constant and the needle is the key's value.
bool textTest(const std::string& hay, const std::string& needle, bool ci, TextTest t) {
    std::u16string h = u16(hay), n = u16(needle);
    if (ci) {
        h = fold(h);
        n = fold(n);
    }
    switch (t) {
        case TextTest::contains: return fnd::contains(h, n);
        case TextTest::prefix: return hasPrefix(h, n);
        case TextTest::suffix: return hasSuffix(h, n);
    }
    return false;
}

// ---- printing ------------------------------------------------------------------------

std::string quoted(const std::string& s) {
    // Only the double quote and the backslash are escaped; every other byte, newlines included, is
    // copied as it is.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Renders a value in the format's literal syntax. Booleans print as 1 and 0, text is quoted, and
// arrays are written in braces with ", " between the elements.
std::string describeValue(const Value& v) {
    if (v.isNull()) return "nil";
    if (const auto* b = v.asBool()) return *b ? "1" : "0";
    if (const auto* i = v.asInt()) return std::to_string(*i);
    if (const auto* d = v.asDouble()) return formatDouble(*d);
    if (const auto* t = v.asText()) return quoted(*t);
    if (const auto* dt = v.asDate()) {
        char buf[64];
        // The seconds since 1970 are shifted by the fixed offset in the code and wrapped as
        // CAST(..., "NSDate").
        std::snprintf(buf, sizeof buf, "CAST(%f, \"NSDate\")", dt->secondsSince1970 - 978307200.0);
        return buf;
    }
    if (const auto* a = v.asArray()) {
        std::string out = "{";
        for (std::size_t i = 0; i < a->size(); ++i) out += (i ? ", " : "") + describeValue((*a)[i]);
        return out + "}";
    }
    // Kinds not handled above use Value::description unchanged.
    return v.description();
}

// Shared by description and by toSql: the four ordering operators are spelled the same in SQL, so
// their names go straight into the WHERE text.
const char* operatorName(Predicate::Operator op) {
    switch (op) {
        case Predicate::Operator::equal: return "==";
        case Predicate::Operator::notEqual: return "!=";
        case Predicate::Operator::less: return "<";
        case Predicate::Operator::lessOrEqual: return "<=";
        case Predicate::Operator::greater: return ">";
        case Predicate::Operator::greaterOrEqual: return ">=";
        case Predicate::Operator::contains: return "CONTAINS";
        case Predicate::Operator::beginsWith: return "BEGINSWITH";
        case Predicate::Operator::endsWith: return "ENDSWITH";
        case Predicate::Operator::in: return "IN";
    }
    return "?";
}

// ---- parsing -------------------------------------------------------------------------

enum class Tok { end, lparen, rparen, ident, value, op, andK, orK, notK, trueP, falseP };

// Each field matters only for its token type: text for ident, value for value, and op and ci for
// op. A keyword token carries only its type.
struct Token {
    Tok type = Tok::end;
    std::string text;               // identifier
    Value value;                    // value
    Predicate::Operator op{};       // op
    bool ci = false;                // op modifier [c]
};

// ASCII-only uppercasing, done byte by byte. The cast to unsigned char keeps toupper defined for
// bytes above 127.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The constructor tokenizes the whole format, so lexical errors and a missing argument throw
// before any parsing starts. Arguments are consumed strictly left to right, and nothing checks
// that all of them were used.
class Parser {
public:
    Parser(std::string_view format, std::vector<Value> args) : f_(format), args_(std::move(args)) {
        tokenize();
    }

    // Requires every token to be consumed, so "a == 1 b == 2" fails here instead of silently
    // dropping the tail.
    PredicatePtr parseAll() {
        auto p = parseOr();
        if (peek().type != Tok::end) fail("unexpected text after the predicate");
        return p;
    }

private:
    std::string_view f_;
    std::vector<Value> args_;
    std::size_t nextArg_ = 0;
    std::vector<Token> toks_;
    std::size_t pos_ = 0;

    [[noreturn]] void fail(const std::string& why) const { badFormat(f_, why); }

    // Returns a reference into args_; the caller copies it into the token's value.
    const Value& takeArg() {
        if (nextArg_ >= args_.size()) fail("missing argument");
        return args_[nextArg_++];
    }

    // A single pass that skips whitespace between tokens. Each iteration either appends one token
    // or throws.
    void tokenize() {
        std::size_t i = 0;
        const std::size_t n = f_.size();
        auto isIdentStart = [](char c) {
            return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
        };
        auto isIdent = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
        };
        while (i < n) {
            const char c = f_[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            Token t;
            if (c == '(' || c == ')') {
                t.type = c == '(' ? Tok::lparen : Tok::rparen;
                ++i;
            } else if (c == '\'' || c == '"') {
                std::string s;
                ++i;
                bool closed = false;
                while (i < n) {
                    char d = f_[i++];
                    if (d == c) {
                        closed = true;
                        break;
                    }
                    // \n, \t, \r and \0 become control characters, and any other escaped character
                    // is taken literally (\' gives '). A backslash as the very last character
                    // leaves closed false, which reports the text as unterminated.
                    if (d == '\\') {
                        if (i >= n) break;
                        char e = f_[i++];
                        switch (e) {
                            case 'n': s += '\n'; break;
                            case 't': s += '\t'; break;
                            case 'r': s += '\r'; break;
                            case '0': s += '\0'; break;
                            default: s += e; break;
                        }
                    } else {
                        s += d;
                    }
                }
                if (!closed) fail("unterminated quoted text");
                t.type = Tok::value;
                t.value = Value(std::move(s));
            } else if (c == '%') {
                // A run of l and h modifiers, then one conversion letter. %@ takes the argument
                // unchanged and only with no modifiers; %d, %i, %ld and the like accept an integer
                // or a bool, so true becomes 1. Every other conversion, such as %s or %f, throws.
                std::size_t j = i + 1;
                std::string spec;
                while (j < n && (f_[j] == 'l' || f_[j] == 'h')) spec += f_[j++];
                if (j >= n) fail("incomplete format specifier");
                const char k = f_[j++];
                t.type = Tok::value;
                // This is the only way a list reaches a comparison, because the tokenizer has no
                // literal syntax for arrays.
                if (k == '@' && spec.empty()) {
                    t.value = takeArg();
                } else if (k == 'd' || k == 'i') {
                    const Value& a = takeArg();
                    if (const auto* iv = a.asInt()) t.value = Value(static_cast<long long>(*iv));
                    else if (const auto* bv = a.asBool()) t.value = Value(static_cast<long long>(*bv ? 1 : 0));
                    else fail("%" + spec + k + " needs an integer argument");
                } else {
                    fail(std::string("unsupported format specifier %") + spec + k);
                }
                i = j;
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       ((c == '-' || c == '+') && i + 1 < n && std::isdigit(static_cast<unsigned char>(f_[i + 1])))) {
                // A number starts with a digit, or with a sign right before a digit. A fraction is
                // taken only when a digit follows the '.', and an exponent only when digits follow
                // the 'e', so "-2.5e3" is a real and "7" is an integer.
                std::size_t j = i + 1;
                bool real = false;
                while (j < n && std::isdigit(static_cast<unsigned char>(f_[j]))) ++j;
                if (j < n && f_[j] == '.' && j + 1 < n && std::isdigit(static_cast<unsigned char>(f_[j + 1]))) {
                    real = true;
                    ++j;
                    while (j < n && std::isdigit(static_cast<unsigned char>(f_[j]))) ++j;
                }
                if (j < n && (f_[j] == 'e' || f_[j] == 'E')) {
                    std::size_t k = j + 1;
                    if (k < n && (f_[k] == '-' || f_[k] == '+')) ++k;
                    if (k < n && std::isdigit(static_cast<unsigned char>(f_[k]))) {
                        real = true;
                        j = k;
                        while (j < n && std::isdigit(static_cast<unsigned char>(f_[j]))) ++j;
                    }
                }
                // Letters, digits, '_' or '.' directly after the literal reject it, so "1." and
                // "12abc" and "1e" all report a bad number.
                if (j < n && isIdent(f_[j])) fail("bad number");
                const std::string_view lit = f_.substr(i, j - i);
                t.type = Tok::value;
                if (real) {
                    auto d = parseDouble(lit);
                    if (!d) fail("bad number");
                    t.value = Value(*d);
                } else {
                    auto v = parseInt(lit);
                    if (!v) fail("bad number");
                    t.value = Value(static_cast<long long>(*v));
                }
                i = j;
            } else if (isIdentStart(c)) {
                std::size_t j = i;
                while (j < n && isIdent(f_[j])) ++j;
                std::string word(f_.substr(i, j - i));
                i = j;
                // Keywords match in any case, so "and", "In" and "nil" are never key paths.
                // Identifiers may contain dots and digits, but a key path ending in '.' or holding
                // ".." is rejected.
                const std::string w = upper(word);
                if (w == "AND") t.type = Tok::andK;
                else if (w == "OR") t.type = Tok::orK;
                else if (w == "NOT") t.type = Tok::notK;
                else if (w == "TRUEPREDICATE") t.type = Tok::trueP;
                else if (w == "FALSEPREDICATE") t.type = Tok::falseP;
                else if (w == "YES" || w == "TRUE") { t.type = Tok::value; t.value = Value(true); }
                else if (w == "NO" || w == "FALSE") { t.type = Tok::value; t.value = Value(false); }
                else if (w == "NULL" || w == "NIL") { t.type = Tok::value; t.value = Value(); }
                else if (w == "CONTAINS") { t.type = Tok::op; t.op = Predicate::Operator::contains; }
                else if (w == "BEGINSWITH") { t.type = Tok::op; t.op = Predicate::Operator::beginsWith; }
                else if (w == "ENDSWITH") { t.type = Tok::op; t.op = Predicate::Operator::endsWith; }
                else if (w == "IN") { t.type = Tok::op; t.op = Predicate::Operator::in; }
                else if (word.back() == '.' || word.find("..") != std::string::npos) fail("bad key path " + word);
                else { t.type = Tok::ident; t.text = std::move(word); }
                // Word operators may be followed directly by [c]; a space before the '[' makes it
                // an unexpected character instead.
                if (t.type == Tok::op) i = modifier(i, t);
            } else {
                // The table is searched in order, so each two-character symbol sits before the
                // one-character symbol it starts with: "<=" is never read as "<" then "=", and
                // "!=" is never read as "!". For &&, || and ! the op field is unused.
                auto starts = [&](std::string_view s) { return f_.substr(i, s.size()) == s; };
                using O = Predicate::Operator;
                struct Sym {
                    std::string_view text;
                    Tok type;
                    O op;
                };
                static constexpr Sym syms[] = {
                    {"&&", Tok::andK, O::equal},         {"||", Tok::orK, O::equal},
                    {"==", Tok::op, O::equal},           {"!=", Tok::op, O::notEqual},
                    {"<>", Tok::op, O::notEqual},        {"<=", Tok::op, O::lessOrEqual},
                    {"=<", Tok::op, O::lessOrEqual},     {">=", Tok::op, O::greaterOrEqual},
                    {"=>", Tok::op, O::greaterOrEqual},  {"=", Tok::op, O::equal},
                    {"<", Tok::op, O::less},             {">", Tok::op, O::greater},
                    {"!", Tok::notK, O::equal},
                };
                bool found = false;
                for (const auto& s : syms) {
                    if (starts(s.text)) {
                        t.type = s.type;
                        t.op = s.op;
                        i += s.text.size();
                        found = true;
                        break;
                    }
                }
                if (!found) fail(std::string("unexpected character '") + c + "'");
                if (t.type == Tok::op) i = modifier(i, t);
            }
            toks_.push_back(std::move(t));
        }
        // The end token is a sentinel: peek and next never index past it.
        toks_.push_back(Token{});
    }

    // An optional [c] after an operator; only the text-capable operators take it.
    std::size_t modifier(std::size_t i, Token& t) {
        // A modifier must start right where the operator ends. Its text up to the next ']' is
        // uppercased, so [c] and [C] both work, while [cd] or a modifier on an ordering operator
        // throws.
        if (i >= f_.size() || f_[i] != '[') return i;
        const std::size_t close = f_.find(']', i);
        if (close == std::string_view::npos) fail("unterminated operator modifier");
        const std::string mod = upper(std::string(f_.substr(i + 1, close - i - 1)));
        using O = Predicate::Operator;
        const bool textual = t.op == O::equal || t.op == O::notEqual || t.op == O::contains ||
                             t.op == O::beginsWith || t.op == O::endsWith || t.op == O::in;
        if (mod != "C" || !textual) fail("unsupported operator modifier [" + mod + "]");
        t.ci = true;
        return close + 1;
    }

    const Token& peek() const { return toks_[pos_]; }
    // next stays on the final end token instead of advancing, so parseComparison can call it three
    // times without bounds checks. Tokens past the end read as end.
    const Token& next() { return toks_[pos_ < toks_.size() - 1 ? pos_++ : pos_]; }

    // OR binds loosest, then AND, then NOT. Each run of one operator becomes one flat node, and a
    // single operand is returned without wrapping, so "a == 1 OR b == 2 AND c == 3" gives OR(a ==
    // 1, AND(b == 2, c == 3)).
    PredicatePtr parseOr() {
        std::vector<PredicatePtr> parts{parseAnd()};
        while (peek().type == Tok::orK) {
            next();
            parts.push_back(parseAnd());
        }
        return parts.size() == 1 ? parts[0] : Predicate::orPredicate(std::move(parts));
    }

    PredicatePtr parseAnd() {
        std::vector<PredicatePtr> parts{parseNot()};
        while (peek().type == Tok::andK) {
            next();
            parts.push_back(parseNot());
        }
        return parts.size() == 1 ? parts[0] : Predicate::andPredicate(std::move(parts));
    }

    // Recursion lets NOT and ! stack; "NOT NOT x" yields two nested NOT nodes.
    PredicatePtr parseNot() {
        if (peek().type == Tok::notK) {
            next();
            return Predicate::notPredicate(parseNot());
        }
        return parsePrimary();
    }

    // A parenthesised group must close with ')'. A value or key token starts a comparison, and
    // anything else, including a stray operator or the end, throws.
    PredicatePtr parsePrimary() {
        const Token& t = peek();
        switch (t.type) {
            case Tok::lparen: {
                next();
                auto p = parseOr();
                if (next().type != Tok::rparen) fail("missing ')'");
                return p;
            }
            case Tok::trueP: next(); return Predicate::truePredicate();
            case Tok::falseP: next(); return Predicate::falsePredicate();
            case Tok::ident:
            case Tok::value: return parseComparison();
            default: fail("expected a comparison");
        }
    }

    // A comparison must pair exactly one key path with one value; key against key and value
    // against value both fail.
    PredicatePtr parseComparison() {
        const Token lhs = next();
        const Token opTok = next();
        if (opTok.type != Tok::op) fail("expected an operator");
        const Token rhs = next();
        using O = Predicate::Operator;
        // The common form is key OP value, stored as given together with the operator's [c] flag.
        if (lhs.type == Tok::ident && rhs.type == Tok::value)
            return Predicate::comparison(lhs.text, opTok.op, rhs.value, opTok.ci);
        if (lhs.type == Tok::value && rhs.type == Tok::ident) {
            // value OP key: turned around where the meaning allows it.
            O op{};
            // The operator is mirrored so the key ends up on the left: "5 < age" becomes "age > 5"
            // and "3 IN tags" becomes "tags CONTAINS 3". "'abc' CONTAINS name" becomes "name IN
            // 'abc'", but only for a text or list constant. BEGINSWITH and ENDSWITH have no mirror
            // and throw.
            switch (opTok.op) {
                case O::equal: op = O::equal; break;
                case O::notEqual: op = O::notEqual; break;
                case O::less: op = O::greater; break;
                case O::lessOrEqual: op = O::greaterOrEqual; break;
                case O::greater: op = O::less; break;
                case O::greaterOrEqual: op = O::lessOrEqual; break;
                case O::in: op = O::contains; break;
                case O::contains:
                    if (!lhs.value.asText() && !lhs.value.asArray()) fail("CONTAINS needs a text or a list");
                    op = O::in;
                    break;
                default: fail("a constant cannot stand left of this operator");
            }
            return Predicate::comparison(rhs.text, op, lhs.value, opTok.ci);
        }
        // fail is noreturn, so no return value is needed after it.
        fail("a comparison needs one key path and one value");
    }
};

// ---- SQL -----------------------------------------------------------------------------

enum class SqlType { number, text, other };

// Bools and dates count as numbers here, just as numberOf treats them.
SqlType sqlTypeOf(const Value& v) {
    if (numberOf(v)) return SqlType::number;
    if (v.asText()) return SqlType::text;
    return SqlType::other;
}

// A guard that holds only for stored values of the binding's kind (false for NULL), so
// each comparison below is two-valued and means what evaluate means.
std::string guard(const std::string& col, SqlType t) {
    // A column holding the text '5' fails the number guard, so it never equals 5; evaluate
    // likewise treats text and numbers as unequal.
    if (t == SqlType::number) return "typeof(" + col + ") IN ('integer','real')";
    return "typeof(" + col + ") = 'text'";
}

// Equality with one value; nullopt when it has no SQL form.
std::optional<std::string> sqlEqual(const std::string& col, const Value& v, std::vector<Value>& b) {
    // Null needs no binding and uses IS NULL. Numbers and text are appended to b as they are
    // written, so the order of bindings matches the order of the ? marks. Other kinds have no SQL
    // form.
    if (v.isNull()) return "(" + col + " IS NULL)";
    const SqlType t = sqlTypeOf(v);
    if (t == SqlType::other) return std::nullopt;
    b.push_back(v);
    return "(" + guard(col, t) + " AND " + col + " = ?)";
}

}  // namespace

// ---- construction ------------------------------------------------------------------------

PredicatePtr Predicate::parse(std::string_view format, std::vector<Value> args) {
    // Tokenizing happens inside the constructor, so a format error can throw before parseAll runs.
    Parser p(format, std::move(args));
    return p.parseAll();
}

// An empty list is allowed and evaluates as true. A null entry is replaced by TRUEPREDICATE, which
// has no effect in an AND.
PredicatePtr Predicate::andPredicate(std::vector<PredicatePtr> subpredicates) {
    std::shared_ptr<Predicate> p(new Predicate());
    p->kind_ = Kind::andPredicate;
    // In an OR, the same null-to-TRUEPREDICATE substitution makes the whole node true.
    for (auto& s : subpredicates) p->subs_.push_back(s ? std::move(s) : truePredicate());
    return p;
}

PredicatePtr Predicate::orPredicate(std::vector<PredicatePtr> subpredicates) {
    std::shared_ptr<Predicate> p(new Predicate());
    p->kind_ = Kind::orPredicate;
    for (auto& s : subpredicates) p->subs_.push_back(s ? std::move(s) : truePredicate());
    return p;
}

PredicatePtr Predicate::notPredicate(PredicatePtr sub) {
    std::shared_ptr<Predicate> p(new Predicate());
    p->kind_ = Kind::notPredicate;
    // A null subpredicate becomes TRUEPREDICATE, so the resulting NOT evaluates to false. subs_
    // always holds exactly one entry, which evaluate, toSql and description rely on.
    p->subs_.push_back(sub ? std::move(sub) : truePredicate());
    return p;
}

PredicatePtr Predicate::truePredicate() {
    std::shared_ptr<Predicate> p(new Predicate());
    p->kind_ = Kind::truePredicate;
    return p;
}

PredicatePtr Predicate::falsePredicate() {
    std::shared_ptr<Predicate> p(new Predicate());
    p->kind_ = Kind::falsePredicate;
    return p;
}

// No check is made that the operator suits the value; a mismatched pair simply evaluates to false,
// or has no SQL form.
PredicatePtr Predicate::comparison(std::string keyPath, Operator op, Value value, bool caseInsensitive) {
    std::shared_ptr<Predicate> p(new Predicate());
    p->kind_ = Kind::comparison;
    p->key_ = std::move(keyPath);
    p->op_ = op;
    p->value_ = std::move(value);
    p->caseInsensitive_ = caseInsensitive;
    return p;
}

// ---- evaluation --------------------------------------------------------------------------

bool Predicate::evaluate(const std::function<Value(const std::string& key)>& get) const {
    // AND and OR stop at the first deciding subpredicate, so keys in the later ones are never
    // fetched.
    switch (kind_) {
        case Kind::truePredicate: return true;
        case Kind::falsePredicate: return false;
        case Kind::andPredicate:
            for (const auto& s : subs_)
                if (!s->evaluate(get)) return false;
            return true;
        case Kind::orPredicate:
            for (const auto& s : subs_)
                if (s->evaluate(get)) return true;
            return false;
        case Kind::notPredicate: return !subs_[0]->evaluate(get);
        case Kind::comparison: break;
    }
    // get is called once per comparison that is evaluated. The ordering operators pass false for
    // the case flag, so [c] never changes an ordering.
    const Value lhs = get(key_);
    const bool ci = caseInsensitive_;
    switch (op_) {
        case Operator::equal: return equalValues(lhs, value_, ci);
        case Operator::notEqual: return !equalValues(lhs, value_, ci);
        case Operator::less: {
            // A nullopt ordering (null, text against number, NaN) makes all four ordering tests
            // false, so "a < 5" and "a >= 5" can both be false.
            auto r = compareValues(lhs, value_, false);
            return r && *r < 0;
        }
        case Operator::lessOrEqual: {
            auto r = compareValues(lhs, value_, false);
            return r && *r <= 0;
        }
        case Operator::greater: {
            auto r = compareValues(lhs, value_, false);
            return r && *r > 0;
        }
        case Operator::greaterOrEqual: {
            auto r = compareValues(lhs, value_, false);
            return r && *r >= 0;
        }
        // For a list, the test is whether any element equals the value. For text, it is a
        // substring test. Every other pairing is false.
        case Operator::contains:
            if (const auto* a = lhs.asArray()) {
                for (const auto& e : *a)
                    if (equalValues(e, value_, ci)) return true;
                return false;
            }
            if (lhs.asText() && value_.asText()) return textTest(*lhs.asText(), *value_.asText(), ci, TextTest::contains);
            return false;
        case Operator::beginsWith:
            if (lhs.asText() && value_.asText()) return textTest(*lhs.asText(), *value_.asText(), ci, TextTest::prefix);
            return false;
        case Operator::endsWith:
            if (lhs.asText() && value_.asText()) return textTest(*lhs.asText(), *value_.asText(), ci, TextTest::suffix);
            return false;
        // A list constant tests membership of the key's value. A text constant tests whether the
        // key's text occurs inside it, so "ell" IN "hello" is true.
        case Operator::in:
            if (const auto* a = value_.asArray()) {
                for (const auto& e : *a)
                    if (equalValues(lhs, e, ci)) return true;
                return false;
            }
            if (lhs.asText() && value_.asText()) return textTest(*value_.asText(), *lhs.asText(), ci, TextTest::contains);
            return false;
    }
    return false;
}

// ---- SQL -----------------------------------------------------------------------------------

std::optional<Predicate::Sql> Predicate::toSql(
    const std::function<std::optional<std::string>(const std::string&)>& column) const {
    // column maps a key path to an SQL expression, or nullopt when it has none. The result is
    // WHERE text plus the values for its ? marks, in order.
    Sql out;
    switch (kind_) {
        // Constant clauses need no bindings.
        case Kind::truePredicate: out.where = "1"; return out;
        case Kind::falsePredicate: out.where = "0"; return out;
        case Kind::andPredicate:
        case Kind::orPredicate: {
            // Empty AND and OR match evaluate: true and false.
            if (subs_.empty()) {
                out.where = kind_ == Kind::andPredicate ? "1" : "0";
                return out;
            }
            const char* joiner = kind_ == Kind::andPredicate ? " AND " : " OR ";
            out.where = "(";
            for (std::size_t i = 0; i < subs_.size(); ++i) {
                auto s = subs_[i]->toSql(column);
                if (!s) return std::nullopt;
                if (i) out.where += joiner;
                out.where += s->where;
                // Bindings are appended in the same order the subclauses are joined, so each ?
                // still lines up with its value.
                out.bindings.insert(out.bindings.end(), s->bindings.begin(), s->bindings.end());
            }
            out.where += ")";
            return out;
        }
        case Kind::notPredicate: {
            auto s = subs_[0]->toSql(column);
            if (!s) return std::nullopt;
            out.where = "(NOT " + s->where + ")";
            out.bindings = std::move(s->bindings);
            return out;
        }
        case Kind::comparison: break;
    }

    // SQLite folds only ASCII case, so case-insensitive tests stay in memory.
    if (caseInsensitive_) return std::nullopt;
    auto colOpt = column(key_);
    if (!colOpt) return std::nullopt;
    // Parentheses make any expression from column act as one operand next to the operators below.
    const std::string col = "(" + *colOpt + ")";
    auto& b = out.bindings;

    switch (op_) {
        case Operator::equal:
        case Operator::notEqual: {
            auto eq = sqlEqual(col, value_, b);
            if (!eq) return std::nullopt;
            out.where = op_ == Operator::equal ? *eq : "(NOT " + *eq + ")";
            return out;
        }
        case Operator::less:
        case Operator::lessOrEqual:
        case Operator::greater:
        case Operator::greaterOrEqual: {
            const SqlType t = sqlTypeOf(value_);
            // Null orders with nothing in evaluate, so every row fails, which matches the constant
            // 0.
            if (value_.isNull()) {
                out.where = "0";
                return out;
            }
            // Lists and other kinds have no ordering in evaluate or in SQL, so the whole
            // translation gives up.
            if (t == SqlType::other) return std::nullopt;
            if (const auto* d = value_.asDouble(); d && *d != *d) {  // NaN orders with nothing
                out.where = "0";
                return out;
            }
            b.push_back(value_);
            // For "age > 5" this gives "(typeof((age)) IN ('integer','real') AND (age) > ?)" with
            // the binding 5.
            out.where = "(" + guard(col, t) + " AND " + col + " " + operatorName(op_) + " ?)";
            return out;
        }
        case Operator::contains:
        case Operator::beginsWith:
        case Operator::endsWith: {
            const auto* needle = value_.asText();
            if (!needle) return std::nullopt;
            const std::string g = guard(col, SqlType::text);
            // An empty needle reduces to the text guard alone, so any stored text passes and instr
            // is never called with an empty string.
            if (needle->empty()) {
                out.where = "(" + g + ")";
                return out;
            }
            if (needle->find('\0') != std::string::npos) return std::nullopt;  // SQLite text functions stop at NUL
            if (op_ == Operator::contains) {
                b.push_back(value_);
                out.where = "(" + g + " AND instr(" + col + ", ?) > 0)";
            } else if (op_ == Operator::beginsWith) {
                // The first occurrence is at 1 exactly when the text starts with the needle.
                b.push_back(value_);
                out.where = "(" + g + " AND instr(" + col + ", ?) = 1)";
            } else {
                // SQLite's substr counts characters, so the needle's length in Unicode scalars is
                // bound first, then the needle. For "lo", the values 2 and "lo" test substr(col,
                // -2) = "lo", which "hello" passes.
                b.push_back(Value(static_cast<long long>(scalars(u16(*needle)).size())));
                b.push_back(value_);
                // A text shorter than the needle gives its whole self, which cannot equal it.
                out.where = "(" + g + " AND substr(" + col + ", -?) = ?)";
            }
            return out;
        }
        case Operator::in: {
            // Each element becomes its own equality, joined with OR. An empty list gives 0, like
            // evaluate's loop that finds nothing, and an element with no SQL form makes the whole
            // translation fail.
            if (const auto* a = value_.asArray()) {
                if (a->empty()) {
                    out.where = "0";
                    return out;
                }
                out.where = "(";
                for (std::size_t i = 0; i < a->size(); ++i) {
                    auto eq = sqlEqual(col, (*a)[i], b);
                    if (!eq) return std::nullopt;
                    out.where += (i ? " OR " : "") + *eq;
                }
                out.where += ")";
                return out;
            }
            // With a text constant the roles flip: the constant is bound as the haystack and the
            // column is the needle passed to instr.
            if (const auto* hay = value_.asText()) {
                if (hay->find('\0') != std::string::npos) return std::nullopt;
                b.push_back(value_);
                out.where = "(" + guard(col, SqlType::text) + " AND instr(?, " + col + ") > 0)";
                return out;
            }
            // Any other constant, such as a single number, has no SQL form here.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// ---- printing and equality -----------------------------------------------------------------

std::string Predicate::description() const {
    // The output uses the format syntax that parse reads. Empty AND and OR print as the constants
    // they evaluate to.
    switch (kind_) {
        case Kind::truePredicate: return "TRUEPREDICATE";
        case Kind::falsePredicate: return "FALSEPREDICATE";
        case Kind::andPredicate:
        case Kind::orPredicate: {
            if (subs_.empty()) return kind_ == Kind::andPredicate ? "TRUEPREDICATE" : "FALSEPREDICATE";
            std::string out;
            for (std::size_t i = 0; i < subs_.size(); ++i) {
                if (i) out += kind_ == Kind::andPredicate ? " AND " : " OR ";
                // Nested AND and OR children are parenthesised, so "a == 1 AND (b == 2 OR c == 3)"
                // keeps its grouping. NOT and comparisons bind tighter and need no parentheses.
                const bool wrap = subs_[i]->kind_ == Kind::andPredicate || subs_[i]->kind_ == Kind::orPredicate;
                out += wrap ? "(" + subs_[i]->description() + ")" : subs_[i]->description();
            }
            return out;
        }
        case Kind::notPredicate: {
            const bool wrap = subs_[0]->kind_ == Kind::andPredicate || subs_[0]->kind_ == Kind::orPredicate;
            return wrap ? "NOT (" + subs_[0]->description() + ")" : "NOT " + subs_[0]->description();
        }
        case Kind::comparison: break;
    }
    // A comparison always prints with the key first, so a parsed "5 < age" comes back as "age >
    // 5"; [c] sits directly after the operator.
    return key_ + " " + operatorName(op_) + (caseInsensitive_ ? "[c] " : " ") + describeValue(value_);
}

// Structural equality: the same kind and children equal in the same order, so "a AND b" differs
// from "b AND a". Key, operator, flag and value are compared only for comparison nodes.
bool Predicate::operator==(const Predicate& o) const {
    if (kind_ != o.kind_ || subs_.size() != o.subs_.size()) return false;
    for (std::size_t i = 0; i < subs_.size(); ++i)
        if (!(*subs_[i] == *o.subs_[i])) return false;
    if (kind_ != Kind::comparison) return true;
    return key_ == o.key_ && op_ == o.op_ && caseInsensitive_ == o.caseInsensitive_ && value_ == o.value_;
}

}  // namespace fnd
