/*
 * Tests fnd::Predicate by parsing format strings with arguments, evaluating the result against
 * dictionaries through a key lookup, and compiling it to a SQL WHERE clause that runs against an
 * in-memory SQLite table holding the same objects. eval adapts a ValueDict to the lookup callback.
 * plainColumn decides which keys become quoted column names. SqlTable binds each Value by its
 * kind, so a compiled predicate must select exactly the rows the in-memory evaluation accepts.
 * Further tests cover precedence, hostile arguments, Unicode case folding, ordering across value
 * kinds, parse errors, compound helpers, description text and structural equality.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "platform/foundation/Error.h"
#include "platform/foundation/Predicate.h"

using fnd::DateValue;
using fnd::Predicate;
using fnd::PredicatePtr;
using fnd::Value;
using fnd::ValueArray;
using fnd::ValueDict;

namespace {

// A key absent from the dictionary yields a default-constructed Value. Several cases below rely on
// this to tell a missing key apart from an empty text or a zero.
bool eval(const PredicatePtr& p, const ValueDict& object) {
    return p->evaluate([&](const std::string& key) {
        auto it = object.find(key);
        return it == object.end() ? Value() : it->second;
    });
}

// Column mapper handed to toSql. Only the listed keys, which are exactly SqlTable's columns, get a
// double-quoted identifier; any other key returns nullopt, and OrderingAcrossKinds expects toSql
// to refuse a predicate that uses such a key.
std::optional<std::string> plainColumn(const std::string& key) {
    static const std::set<std::string> known{"id", "noteID", "type", "title", "text", "date", "repeatRule",
                                             "update", "deleteDate", "tags", "a", "b", "c"};
    if (!known.count(key)) return std::nullopt;
    return "\"" + key + "\"";
}

// An in-memory table with one column per key; rows are inserted from dictionaries (dates as
// REAL seconds since 1970, booleans as 0/1, as the store keeps them).
class SqlTable {
public:
    // The columns are declared without types, so SQLite keeps each bound value's own storage class
    // (integer, real, text or null). The compiled SQL therefore compares the same kinds that were
    // bound.
    SqlTable() {
        sqlite3_open(":memory:", &db_);
        // The update column is quoted because UPDATE is an SQL keyword.
        exec("CREATE TABLE t (rowKey INTEGER PRIMARY KEY, id, noteID, type, title, text, date, repeatRule, "
             "\"update\", deleteDate, tags, a, b, c)");
    }
    ~SqlTable() { sqlite3_close(db_); }

    // Names rowKey plus each dictionary key as a quoted column, with one ? per value. Columns not
    // in the dictionary stay NULL, and an empty dictionary inserts a row holding only its key. For
    // example, insert(1, {{"date", day2}}) runs INSERT INTO t (rowKey, "date") VALUES (?, ?).
    void insert(int rowKey, const ValueDict& row) {
        std::string cols = "rowKey", marks = "?";
        std::vector<Value> vals{Value(rowKey)};
        for (const auto& [k, v] : row) {
            cols += ", \"" + k + "\"";
            marks += ", ?";
            vals.push_back(v);
        }
        query("INSERT INTO t (" + cols + ") VALUES (" + marks + ")", vals);
    }

    // The row keys the WHERE clause selects.
    std::set<int> select(const Predicate::Sql& sql) {
        // The bindings from toSql fill the WHERE clause's placeholders in order; query checks that
        // their count equals the statement's parameter count.
        return query("SELECT rowKey FROM t WHERE " + sql.where, sql.bindings);
    }

private:
    // Owned connection, opened in the constructor and closed in the destructor.
    sqlite3* db_ = nullptr;

    // Used for statements that return no rows; ASSERT_EQ requires a void function.
    void exec(const std::string& s) { ASSERT_EQ(sqlite3_exec(db_, s.c_str(), nullptr, nullptr, nullptr), SQLITE_OK); }

    // Prepares the statement, binds every Value at its 1-based position, and collects column 0 of
    // each result row as an int.
    std::set<int> query(const std::string& s, const std::vector<Value>& vals) {
        std::set<int> out;
        sqlite3_stmt* st = nullptr;
        // On a prepare error the SQL text and SQLite's message are reported. st stays null, so an
        // empty set comes back.
        EXPECT_EQ(sqlite3_prepare_v2(db_, s.c_str(), -1, &st, nullptr), SQLITE_OK) << s << ": " << sqlite3_errmsg(db_);
        if (!st) return out;
        EXPECT_EQ(sqlite3_bind_parameter_count(st), static_cast<int>(vals.size())) << s;
        for (std::size_t i = 0; i < vals.size(); ++i) {
            // SQLite numbers its parameters from 1.
            const int n = static_cast<int>(i + 1);
            const Value& v = vals[i];
            // Booleans are tried first and bind as 0/1; dates bind as their seconds since 1970 as
            // a REAL. SQLITE_TRANSIENT makes SQLite copy the text. Any other kind, such as an
            // empty Value or an array, binds NULL.
            if (const auto* b = v.asBool()) sqlite3_bind_int(st, n, *b ? 1 : 0);
            else if (const auto* x = v.asInt()) sqlite3_bind_int64(st, n, *x);
            else if (const auto* d = v.asDouble()) sqlite3_bind_double(st, n, *d);
            else if (const auto* dt = v.asDate()) sqlite3_bind_double(st, n, dt->secondsSince1970);
            else if (const auto* t = v.asText())
                sqlite3_bind_text(st, n, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
            else sqlite3_bind_null(st, n);
        }
        while (sqlite3_step(st) == SQLITE_ROW) out.insert(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        return out;
    }
};

// Three ascending dates 86,400 seconds apart, used by the range and ordering cases.
const DateValue day1{1'800'000'000}, day2{1'800'086'400}, day3{1'800'172'800};

}  // namespace

// Every format the application uses, with an object it must accept and one it must reject.
// The same predicate compiled to SQL selects exactly the accepted rows from a table holding
// both objects (for the case-insensitive ones, SQL is refused and the store filters in memory).
TEST(Predicate, FormatsInUseEvaluateAndCompileAlike) {
    // When compiles is true, toSql must return a clause that selects the match row (key 1) and not
    // the miss row (key 2).
    struct Case {
        std::string format;
        std::vector<Value> args;
        ValueDict match, miss;
        bool compiles;
    };
    // Trace of the NOT case with no date: in memory, the missing date makes date > day1 false, so
    // NOT gives true. Plain SQL NULL logic would give NOT (NULL AND 1) = NULL and drop the row,
    // and likewise NULL != '' is NULL, so these cases require the compiled clause to treat a
    // missing column as a false comparison. The range case accepts day2 because both bounds are
    // inclusive, and rejects day3.
    const Case cases[] = {
        {"type beginswith[c] %@ OR title CONTAINS[c] %@ OR text CONTAINS[c] %@", {"note", "Plan", "plan"},
         {{"type", "journal"}, {"title", "Travel PLANS"}, {"text", ""}},
         {{"type", "journal"}, {"title", "Travel"}, {"text", "pla n"}}, false},
        {"type beginswith[c] %@ OR title CONTAINS[c] %@ OR text CONTAINS[c] %@", {"note", "x", "x"},
         {{"type", "NoteBook"}}, {{"type", "a note"}}, false},
        {"((date >= %@) AND (date <= %@))", {day1, day2}, {{"date", day2}}, {{"date", day3}}, true},
        {"((date >= %@) AND (date <= %@))", {day1, day2}, {{"date", day1}}, {}, true},
        {"NOT (date > %@ AND type = 'calendar')", {day1}, {{"date", day2}, {"type", "todo"}},
         {{"date", day2}, {"type", "calendar"}}, true},
        {"NOT (date > %@ AND type = 'calendar')", {day1}, {{"type", "calendar"}},  // no date: inner part false
         {{"date", day3}, {"type", "calendar"}}, true},
        {"NOT (repeatRule beginswith %@)", {"FREQ=DAILY"}, {{"repeatRule", "freq=DAILY"}},
         {{"repeatRule", "FREQ=DAILY;COUNT=3"}}, true},
        {"NOT (repeatRule beginswith %@)", {"FREQ"}, {}, {{"repeatRule", "FREQ"}}, true},
        {"(repeatRule != '')", {}, {{"repeatRule", "FREQ=WEEKLY"}}, {{"repeatRule", ""}}, true},
        {"(repeatRule != '')", {}, {}, {{"repeatRule", ""}}, true},  // missing differs from ''
        {"(noteID =[c] %@) AND NOT (id IN %@)", {"AbC-1", ValueArray{"x", "y"}}, {{"noteID", "abc-1"}, {"id", "z"}},
         {{"noteID", "abc-1"}, {"id", "y"}}, false},
        {"(noteID == %@) AND NOT (id IN %@)", {"n1", ValueArray{"x", "y"}}, {{"noteID", "n1"}, {"id", "z"}},
         {{"noteID", "n1"}, {"id", "x"}}, true},
        {"update > %d", {41}, {{"update", 42}}, {{"update", 41}}, true},
        {"update > %d", {41}, {{"update", 41.5}}, {{"update", "42"}}, true},  // text is not a number
        {"(type = %@)", {"todo"}, {{"type", "todo"}}, {{"type", "todos"}}, true},
        {"(tags CONTAINS %@)", {"work"}, {{"tags", "home, work"}}, {{"tags", "wor"}}, true},
        {"deleteDate = 0", {}, {{"deleteDate", 0.0}}, {{"deleteDate", 12.5}}, true},
        {"deleteDate = 0", {}, {{"deleteDate", 0}}, {}, true},
        {"deleteDate > 0", {}, {{"deleteDate", day1}}, {{"deleteDate", 0}}, true},
        {"deleteDate > 0", {}, {{"deleteDate", true}}, {}, true},
    };
    for (const auto& c : cases) {
        // Tags every failure inside this iteration with the format string.
        SCOPED_TRACE(c.format);
        // Arguments replace the %@ and %d placeholders in order.
        PredicatePtr p = Predicate::parse(c.format, c.args);
        EXPECT_TRUE(eval(p, c.match)) << p->description();
        EXPECT_FALSE(eval(p, c.miss)) << p->description();

        auto sql = p->toSql(plainColumn);
        // A mismatch stops the whole test, because the lines after it depend on whether a clause
        // exists.
        ASSERT_EQ(sql.has_value(), c.compiles);
        if (!sql) continue;
        // A fresh table per case keeps rows from earlier cases out of the selection; an empty miss
        // dictionary inserts a row whose columns are all NULL.
        SqlTable table;
        table.insert(1, c.match);
        table.insert(2, c.miss);
        EXPECT_EQ(table.select(*sql), std::set<int>{1}) << sql->where;
    }
}

// When a key holds an array, CONTAINS tests whether an element is present, not a substring. %@ IN
// key is the mirrored form and compares equal to key CONTAINS. IN against a text argument tests
// for a substring, and an empty array contains nothing.
TEST(Predicate, ArrayValuedKeysAndReversedIn) {
    const ValueDict note{{"tags", ValueArray{"Work", "home"}}, {"id", "b"}};
    EXPECT_TRUE(eval(Predicate::parse("tags CONTAINS %@", {"home"}), note));
    EXPECT_FALSE(eval(Predicate::parse("tags CONTAINS %@", {"hom"}), note));  // elements, not substrings
    EXPECT_TRUE(eval(Predicate::parse("tags CONTAINS[c] 'WORK'"), note));
    EXPECT_TRUE(eval(Predicate::parse("%@ IN tags", {"Work"}), note));
    EXPECT_TRUE(*Predicate::parse("%@ IN tags", {"Work"}) == *Predicate::parse("tags CONTAINS 'Work'"));
    EXPECT_TRUE(eval(Predicate::parse("id IN %@", {ValueArray{"a", "b"}}), note));
    EXPECT_FALSE(eval(Predicate::parse("id IN %@", {ValueArray{}}), note));
    EXPECT_TRUE(eval(Predicate::parse("id IN 'abc'"), note));  // IN a text: a substring of it
    // A constant on the left is accepted: with update 4, 3 < update is true.
    EXPECT_TRUE(eval(Predicate::parse("3 < update"), {{"update", 4}}));
}

// NOT binds tighter than AND, and AND binds tighter than OR. The parsed trees are compared with
// ones built by the helpers, and the parser accepts ||, &&, !, ==, and lowercase and/or as
// spellings.
TEST(Predicate, PrecedenceNotOverAndOverOr) {
    // Builds key == 1 directly, without parsing.
    auto cmp = [](const char* key) { return Predicate::comparison(key, Predicate::Operator::equal, Value(1)); };
    EXPECT_TRUE(*Predicate::parse("a = 1 OR b = 1 AND c = 1") ==
                *Predicate::orPredicate({cmp("a"), Predicate::andPredicate({cmp("b"), cmp("c")})}));
    EXPECT_TRUE(*Predicate::parse("NOT a = 1 AND b = 1") ==
                *Predicate::andPredicate({Predicate::notPredicate(cmp("a")), cmp("b")}));
    EXPECT_TRUE(*Predicate::parse("(a = 1 || b = 1) && ! c == 1") ==
                *Predicate::andPredicate({Predicate::orPredicate({cmp("a"), cmp("b")}), Predicate::notPredicate(cmp("c"))}));
    EXPECT_TRUE(*Predicate::parse("a=1 and (b=1 or c=1)") ==
                *Predicate::andPredicate({cmp("a"), Predicate::orPredicate({cmp("b"), cmp("c")})}));

    struct Row {
        int a, b, c;
        bool orAnd, notAnd;
    };
    // For row {1,0,0}, a=1 OR b=1 AND c=1 is true, while (a=1 OR b=1) AND c=1 would be false. NOT
    // a=1 AND b=1 is false, while NOT (a=1 AND b=1) would be true. The rows therefore catch either
    // wrong grouping.
    const Row rows[] = {{1, 0, 0, true, false}, {0, 1, 0, false, true}, {0, 1, 1, true, true}, {1, 1, 1, true, false}};
    auto orAnd = Predicate::parse("a = 1 OR b = 1 AND c = 1");
    auto notAnd = Predicate::parse("NOT a = 1 AND b = 1");
    SqlTable table;
    std::set<int> orAndRows, notAndRows;
    // The loop index doubles as the row key, so the expected row sets can be compared directly
    // with select.
    for (int i = 0; i < 4; ++i) {
        const auto& r = rows[i];
        const ValueDict obj{{"a", r.a}, {"b", r.b}, {"c", r.c}};
        EXPECT_EQ(eval(orAnd, obj), r.orAnd) << i;
        EXPECT_EQ(eval(notAnd, obj), r.notAnd) << i;
        table.insert(i, obj);
        if (r.orAnd) orAndRows.insert(i);
        if (r.notAnd) notAndRows.insert(i);
    }
    // The SQL translation must keep the same grouping, so it selects exactly the rows the
    // in-memory evaluation accepted.
    EXPECT_EQ(table.select(*orAnd->toSql(plainColumn)), orAndRows);
    EXPECT_EQ(table.select(*notAnd->toSql(plainColumn)), notAndRows);
}

// Hostile argument texts stay values: they match themselves literally, in memory and in SQL.
TEST(Predicate, ArgumentsStayBoundValues) {
    // Quotes, the LIKE wildcards % and _, an SQL comment, the placeholder text itself and a
    // backslash.
    const std::string hostile[] = {"it's \"quoted\"", "100%", "a_b", "' OR 1=1 --", "%@", "\\"};
    SqlTable table;
    table.insert(0, {{"title", "anything"}});
    table.insert(1, {{"title", "abb"}});  // what "a_b" would match as a LIKE pattern
    table.insert(2, {{"title", "1000"}});  // what "100%" would match as a LIKE pattern
    for (std::size_t i = 0; i < std::size(hostile); ++i)
        table.insert(static_cast<int>(10 + i), {{"title", "<" + hostile[i] + ">"}});
    // Rows 10+i hold hostile[i] wrapped in angle brackets, and rows 20+i hold it exactly. A
    // CONTAINS for hostile[i] must therefore hit exactly 10+i and 20+i, and no decoy row.
    for (std::size_t i = 0; i < std::size(hostile); ++i) table.insert(static_cast<int>(20 + i), {{"title", hostile[i]}});

    for (std::size_t i = 0; i < std::size(hostile); ++i) {
        const std::string& v = hostile[i];
        SCOPED_TRACE(v);
        const int exact = static_cast<int>(20 + i), wrapped = static_cast<int>(10 + i);
        auto eq = Predicate::parse("title == %@", {v});
        EXPECT_TRUE(eval(eq, {{"title", v}}));
        EXPECT_FALSE(eval(eq, {{"title", "anything"}}));
        auto sql = eq->toSql(plainColumn);
        ASSERT_TRUE(sql);
        // The argument text never appears in the WHERE clause; it travels only as the single
        // binding.
        EXPECT_EQ(sql->where.find(v), std::string::npos) << sql->where;
        EXPECT_EQ(sql->bindings, std::vector<Value>{Value(v)});
        EXPECT_EQ(table.select(*sql), std::set<int>{exact});

        auto contains = Predicate::parse("title CONTAINS %@", {v});
        // If the argument were used as an unescaped LIKE pattern, a_b would also hit row 1 and
        // 100% would hit row 2. The expected set holds only the two rows that really contain the
        // text.
        auto hits = table.select(*contains->toSql(plainColumn));
        std::set<int> expected{exact, wrapped};
        EXPECT_EQ(hits, expected);
        EXPECT_TRUE(eval(contains, {{"title", "<" + v + ">"}}));
        // Only checks that the exact row is among the hits; the wrapped row starts with '<' and is
        // not expected.
        EXPECT_TRUE(table.select(*Predicate::parse("title BEGINSWITH %@", {v})->toSql(plainColumn)).count(exact));
        // Only the wrapped row ends with v followed by '>'.
        EXPECT_EQ(table.select(*Predicate::parse("title ENDSWITH %@", {v + ">"})->toSql(plainColumn)), std::set<int>{wrapped});
    }
    // A quoted literal keeps its escapes as characters too.
    auto lit = Predicate::parse(R"(title == 'it\'s "quoted"' OR title == "\\")");
    EXPECT_TRUE(eval(lit, {{"title", "it's \"quoted\""}}));
    EXPECT_TRUE(eval(lit, {{"title", "\\"}}));
    EXPECT_EQ(table.select(*lit->toSql(plainColumn)), (std::set<int>{20, 25}));
}

// Under [c], full Unicode folding applies: É matches é, ß folds to SS, and the Greek capital
// matches its lowercase. Without [c] the comparison is exact. Folding keeps accents, so e does not
// match é.
TEST(Predicate, CaseInsensitiveFoldsUnicodeAndStaysInMemory) {
    struct Case {
        const char* format;
        const char* arg;
        const char* value;
        bool expected;
    };
    const Case cases[] = {
        {"title =[c] %@", "É", "é", true},       {"title == %@", "É", "é", false},
        {"title ==[c] %@", "Ωmega", "ωMEGA", true}, {"title !=[c] %@", "É", "é", false},
        {"title CONTAINS[c] %@", "STRASSE", "die Straße", true},
        {"title CONTAINS %@", "É", "café", false}, {"title BEGINSWITH[c] %@", "ÉCO", "économie", true},
        {"title ENDSWITH[c] %@", "FÉ", "café", true}, {"title ENDSWITH %@", "fé", "café", true},
        {"title =[c] %@", "e", "é", false},
    };
    for (const auto& c : cases) {
        auto p = Predicate::parse(c.format, {c.arg});
        EXPECT_EQ(eval(p, {{"title", c.value}}), c.expected) << c.format << " " << c.arg << " / " << c.value;
    }
    // Any [c] operator, even in one branch of an OR, makes toSql refuse the whole predicate.
    EXPECT_FALSE(Predicate::parse("title CONTAINS[c] 'a'")->toSql(plainColumn));
    EXPECT_FALSE(Predicate::parse("a = 1 OR title =[c] 'a'")->toSql(plainColumn));
}

// Mixed kinds: a number against text is false under < and >, but true under !=. The int 5 equals
// the doubles 5.0 and compares below 5.5. true does not equal 5. A missing key equals an empty
// Value, while a present one does not.
TEST(Predicate, OrderingAcrossKinds) {
    const ValueDict obj{{"date", day2}, {"update", 5}, {"title", "b"}};
    struct Case {
        const char* format;
        Value arg;
        bool expected;
    };
    const Case cases[] = {
        {"date < %@", day3, true},          {"date < %@", day1, false},      {"date >= %@", day2, true},
        {"update <= %@", 5.0, true},        {"update = %@", 5.0, true},      {"update < %@", 5.5, true},
        {"title > %@", "a", true},          {"title < %@", "B", false},      {"title < %@", 3, false},
        {"title > %@", 3, false},           {"title != %@", 3, true},        {"missing < %@", 3, false},
        {"missing == %@", Value(), true},   {"update == %@", Value(), false}, {"update = %@", true, false},
    };
    SqlTable table;
    // A single row under key 1 holds obj, so each case either selects it or not.
    table.insert(1, obj);
    for (const auto& c : cases) {
        auto p = Predicate::parse(c.format, {c.arg});
        EXPECT_EQ(eval(p, obj), c.expected) << p->description();
        // The prefix test skips formats on keys that have no column.
        if (std::string(c.format).rfind("missing", 0) == 0) continue;  // no such column
        auto sql = p->toSql(plainColumn);
        ASSERT_TRUE(sql) << c.format;
        // In SQLite a number always sorts below text, so a bare comparison would make title > 3
        // true. The compiled clause must reproduce the in-memory cross-kind rules for this row.
        EXPECT_EQ(table.select(*sql).count(1) == 1, c.expected) << sql->where;
    }
    EXPECT_FALSE(Predicate::parse("missing < 3")->toSql(plainColumn));  // unknown key: not compilable
}

// Each format has a problem: it is empty, has a dangling operator, unbalanced parentheses or
// quote, too few arguments, text for %d, an unknown operator, an unsupported modifier, [c] on an
// ordering operator, a key-to-key or constant-to-constant comparison, a bad key path, %s, a
// missing connective, or a literal on the left of BEGINSWITH.
TEST(Predicate, BadFormatsThrow) {
    const std::pair<const char*, std::vector<Value>> bad[] = {
        {"", {}},
        {"a =", {}},
        {"= 1", {}},
        {"a = 1 AND", {}},
        {"(a = 1", {}},
        {"a = 1)", {}},
        {"a = 'open", {}},
        {"a = %@", {}},
        {"update > %d", {"7"}},
        {"a ~ 1", {}},
        {"a BEGINSWITH[d] 'x'", {}},
        {"a <[c] 'x'", {}},
        {"a = b", {}},
        {"1 = 2", {}},
        {"a.. = 1", {}},
        {"a = %s", {"x"}},
        {"a = 1 b = 2", {}},
        {"'x' BEGINSWITH a", {}},
    };
    for (const auto& [format, args] : bad) {
        try {
            Predicate::parse(format, args);
            // ADD_FAILURE records the failure without leaving the loop, so every format is still
            // tried.
            ADD_FAILURE() << "no throw for: " << format;
        } catch (const fnd::Exception& e) {
            EXPECT_EQ(e.name(), "NSInvalidArgumentException") << format;
        }
    }
}

TEST(Predicate, CompoundHelpers) {
    EXPECT_FALSE(eval(Predicate::orPredicate({}), {}));
    EXPECT_TRUE(eval(Predicate::andPredicate({}), {}));
    // Empty OR is false and empty AND is true, and toSql renders them as the literals 0 and 1.
    EXPECT_EQ(Predicate::orPredicate({})->toSql(plainColumn)->where, "0");
    EXPECT_EQ(Predicate::andPredicate({})->toSql(plainColumn)->where, "1");

    auto isTodo = Predicate::parse("type == 'todo'");
    auto one = Predicate::orPredicate({isTodo});
    EXPECT_TRUE(eval(one, {{"type", "todo"}}));
    EXPECT_FALSE(eval(one, {{"type", "note"}}));
    EXPECT_FALSE(eval(Predicate::notPredicate(Predicate::truePredicate()), {}));
    // The TRUEPREDICATE and FALSEPREDICATE keywords are matched without regard to case.
    EXPECT_TRUE(eval(Predicate::parse("TRUEPREDICATE OR FALSEPREDICATE"), {}));
    EXPECT_FALSE(eval(Predicate::parse("truepredicate AND falsepredicate"), {}));

    auto nested = Predicate::andPredicate({Predicate::orPredicate({isTodo, Predicate::parse("type == 'note'")}),
                                           Predicate::notPredicate(Predicate::parse("deleteDate > 0"))});
    // For {type note}, the OR matches, and deleteDate > 0 is false for the missing key, so its NOT
    // holds. Adding deleteDate 3 makes the NOT fail.
    EXPECT_TRUE(eval(nested, {{"type", "note"}}));
    EXPECT_FALSE(eval(nested, {{"type", "note"}, {"deleteDate", 3}}));
    EXPECT_FALSE(eval(nested, {{"type", "photo"}}));
}

TEST(Predicate, DescriptionAndEquality) {
    // The description uses canonical upper-case operators (== for =), double-quotes texts with
    // inner quotes escaped, prints YES as 1, puts arrays in braces and drops redundant
    // parentheses. A date prints as CAST of its secondsSince1970 minus 978307200, here 1.5 shown
    // as 1.500000.
    EXPECT_EQ(Predicate::parse("type beginswith[c] %@ OR title CONTAINS[c] %@ OR text CONTAINS[c] %@",
                               {"note", "a \"b\"", "c"})
                  ->description(),
              R"(type BEGINSWITH[c] "note" OR title CONTAINS[c] "a \"b\"" OR text CONTAINS[c] "c")");
    EXPECT_EQ(Predicate::parse("NOT (date > %@ AND type = 'calendar')", {DateValue{978307200 + 1.5}})->description(),
              R"(NOT (date > CAST(1.500000, "NSDate") AND type == "calendar"))");
    EXPECT_EQ(Predicate::parse("(noteID =[c] %@) AND NOT (id IN %@)", {"n", ValueArray{"x", 2}})->description(),
              R"(noteID ==[c] "n" AND NOT id IN {"x", 2})");
    EXPECT_EQ(Predicate::parse("a = 1 AND (b = 2 OR c = YES)")->description(), "a == 1 AND (b == 2 OR c == 1)");
    EXPECT_EQ(Predicate::parse("update > %d", {7})->description(), "update > 7");

    const char* f = "(noteID =[c] %@) AND NOT (id IN %@)";
    // Equality compares structure and values: different array arguments, an int against a double
    // literal, the [c] modifier, and AND against OR all differ. = versus == and surrounding
    // parentheses do not matter.
    EXPECT_TRUE(*Predicate::parse(f, {"n", ValueArray{"x"}}) == *Predicate::parse(f, {"n", ValueArray{"x"}}));
    EXPECT_FALSE(*Predicate::parse(f, {"n", ValueArray{"x"}}) == *Predicate::parse(f, {"n", ValueArray{"y"}}));
    EXPECT_FALSE(*Predicate::parse("a = 1") == *Predicate::parse("a = 1.0"));
    EXPECT_FALSE(*Predicate::parse("a = 'x'") == *Predicate::parse("a =[c] 'x'"));
    EXPECT_FALSE(*Predicate::parse("a = 1 AND b = 1") == *Predicate::parse("a = 1 OR b = 1"));
    EXPECT_TRUE(*Predicate::parse("a == 1") == *Predicate::parse("(a = 1)"));
}
