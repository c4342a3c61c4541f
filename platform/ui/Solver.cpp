// The tableau: every row reads `basic = constant + sum(coefficient * parameter)`, with the
// parameters (non-basic symbols) at zero. Symbols are external (the caller's variables,
// unrestricted), slack and error (restricted to >= 0) and dummy (pinned to 0, marking a
// required equality). The objective row is the weighted sum of the error symbols of every
// preference; primal simplex minimises it after an add or remove, dual simplex restores
// feasibility after a constant changed. Entering and leaving symbols are picked lowest id
// first on ties (Bland's rule), which rules out cycling on the many degenerate pivots that
// layout systems produce.
#include "platform/ui/Solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace ui::solver {

// ---------------------------------------------------------------- values

Variable::Variable() : d_(std::make_shared<Data>()) {}
Variable::Variable(std::string name) : d_(std::make_shared<Data>()) { d_->name = std::move(name); }
const std::string& Variable::name() const { return d_->name; }
double Variable::value() const { return d_->value; }
void Variable::setValue(double v) { d_->value = v; }

// Appends the other expression's terms scaled by factor without merging repeats of one variable,
// so an expression may name a variable twice; createRow later adds such repeats into one cell.
Expression& Expression::add(const Expression& other, double factor) {
    for (const Term& t : other.terms_) terms_.push_back(Term{t.variable, t.coefficient * factor});
    constant_ += other.constant_ * factor;
    return *this;
}

Expression& Expression::add(const Variable& v, double coefficient) {
    terms_.push_back(Term{v, coefficient});
    return *this;
}

double Expression::value() const {
    double sum = constant_;
    for (const Term& t : terms_) sum += t.coefficient * t.variable.value();
    return sum;
}

// Each operator builds a fresh expression through add, leaving its operands untouched; a - b lists
// a's terms then b's negated, e.g. x - 5 gives the term x with coefficient 1 and constant -5.
Expression operator+(const Expression& a, const Expression& b) { return Expression(a).add(b, 1); }
Expression operator-(const Expression& a, const Expression& b) { return Expression(a).add(b, -1); }
Expression operator-(const Expression& a) { return Expression().add(a, -1); }
Expression operator*(const Expression& a, double k) { return Expression().add(a, k); }
Expression operator*(double k, const Expression& a) { return Expression().add(a, k); }
Expression operator/(const Expression& a, double k) { return Expression().add(a, 1.0 / k); }

Constraint::Constraint() = default;
// Priorities above required are clamped to 1000, so isRequired holds exactly at 1000; nothing is
// clamped below, and the solver treats 0 or less as inert.
Constraint::Constraint(Expression expression, Relation relation, double priority)
    : d_(std::make_shared<const Data>(Data{std::move(expression), relation, std::min(priority, strength::required)})) {}

// A null constraint reads as an empty expression, equal relation and priority 0; the solver
// refuses it as unknown before any of these are used.
const Expression& Constraint::expression() const {
    static const Expression empty;
    return d_ ? d_->expression : empty;
}
Relation Constraint::relation() const { return d_ ? d_->relation : Relation::equal; }
double Constraint::priority() const { return d_ ? d_->priority : 0; }
// The result has a new id, so a solver holding the original does not recognise it.
Constraint Constraint::withPriority(double priority) const { return Constraint(expression(), relation(), priority); }

Constraint operator==(const Expression& lhs, const Expression& rhs) { return Constraint(lhs - rhs, Relation::equal); }
Constraint operator<=(const Expression& lhs, const Expression& rhs) {
    return Constraint(lhs - rhs, Relation::lessThanOrEqual);
}
Constraint operator>=(const Expression& lhs, const Expression& rhs) {
    return Constraint(lhs - rhs, Relation::greaterThanOrEqual);
}

const char* toString(Status s) {
    switch (s) {
        case Status::ok: return "ok";
        case Status::unsatisfiable: return "unsatisfiable";
        case Status::duplicate: return "duplicate";
        case Status::unknown: return "unknown";
    }
    // Reached only for a value outside the enum's four cases.
    return "?";
}

// ---------------------------------------------------------------- rows

namespace {

// Values below 1e-9 in magnitude count as zero: such cells are dropped from rows, and the simplex
// loops use the bound as their sign threshold.
constexpr double kEps = 1e-9;
bool nearZero(double v) { return std::fabs(v) < kEps; }

using Sym = std::uint32_t;
// Indexed by symbol id through Impl::kinds; id 0 is the only invalid one, and every search uses 0
// as "none found".
enum class Kind : std::uint8_t { invalid, external, slack, error, dummy };

struct Cell {
    Sym sym;
    double coeff;
};

// A tableau row or the objective; a symbol missing from cells has coefficient 0.
struct Row {
    double constant = 0;
    std::vector<Cell> cells;  // sorted by symbol, no zero coefficients

    double coeff(Sym s) const {
        auto it = std::lower_bound(cells.begin(), cells.end(), s, [](const Cell& c, Sym v) { return c.sym < v; });
        return (it != cells.end() && it->sym == s) ? it->coeff : 0.0;
    }

    // Merges into an existing cell and drops it when the sum cancels, and never inserts a
    // near-zero coefficient; e.g. cells {3: 2} after add(3, -2) hold nothing.
    void add(Sym s, double c) {
        auto it = std::lower_bound(cells.begin(), cells.end(), s, [](const Cell& x, Sym v) { return x.sym < v; });
        if (it != cells.end() && it->sym == s) {
            it->coeff += c;
            if (nearZero(it->coeff)) cells.erase(it);
        } else if (!nearZero(c)) {
            cells.insert(it, Cell{s, c});
        }
    }

    void remove(Sym s) {
        auto it = std::lower_bound(cells.begin(), cells.end(), s, [](const Cell& x, Sym v) { return x.sym < v; });
        if (it != cells.end() && it->sym == s) cells.erase(it);
    }

    // this += k * other
    void addRow(const Row& other, double k) {
        constant += k * other.constant;
        // With no cells in other, only the constant changes and the merge is skipped.
        if (other.cells.empty()) return;
        // Merges the two sorted lists into a per-thread buffer in one pass and swaps it in, which
        // keeps cells sorted; after the swap the buffer holds the old cells until the next clear.
        static thread_local std::vector<Cell> scratch;
        scratch.clear();
        scratch.reserve(cells.size() + other.cells.size());
        auto a = cells.begin();
        auto b = other.cells.begin();
        while (a != cells.end() || b != other.cells.end()) {
            if (b == other.cells.end() || (a != cells.end() && a->sym < b->sym)) {
                scratch.push_back(*a++);
            } else if (a == cells.end() || b->sym < a->sym) {
                double v = k * b->coeff;
                if (!nearZero(v)) scratch.push_back(Cell{b->sym, v});
                ++b;
            } else {
                // A symbol in both rows is summed and dropped if it cancels, e.g. 2 + (-1) * 2
                // removes the cell.
                double v = a->coeff + k * b->coeff;
                if (!nearZero(v)) scratch.push_back(Cell{a->sym, v});
                ++a;
                ++b;
            }
        }
        cells.swap(scratch);
    }

    void negate() {
        constant = -constant;
        for (Cell& c : cells) c.coeff = -c.coeff;
    }

    // Reads the row as `0 = constant + cells` and turns it into `s = ...`.
    void solveFor(Sym s) {
        // Example: 0 = 4 + 2s - x has a = 2 and k = -0.5, giving s = -2 + 0.5x.
        double a = coeff(s);
        remove(s);
        double k = -1.0 / a;
        constant *= k;
        for (Cell& c : cells) c.coeff *= k;
    }

    // The row is `lhs = ...`; turns it into `rhs = ...`.
    void solveFor(Sym lhs, Sym rhs) {
        // Moving lhs across gives 0 = ... - lhs, which the one-symbol form then solves for rhs.
        add(lhs, -1.0);
        solveFor(rhs);
    }

    // Replaces s by the row `s = r`. True when s occurred.
    bool substitute(Sym s, const Row& r) {
        double a = coeff(s);
        // An exact test suffices because cells never keep near-zero coefficients. Example: row 1 +
        // 2s with s = 3 - t becomes 7 - 2t.
        if (a == 0.0) return false;
        remove(s);
        addRow(r, a);
        return true;
    }
};

}  // namespace

// ---------------------------------------------------------------- solver

struct Solver::Impl {
    // What the solver keeps per constraint to change or undo it later: the marker locates the
    // constraint's row or column, and the weight takes its errors back out of the objective.
    struct Tag {
        Constraint constraint;
        Sym marker = 0;     // slack (inequality), dummy (required equality) or error (preference)
        Sym other = 0;      // the second error symbol of a preference, if any
        double markerSign = 1;  // the marker's coefficient in the constraint's own equation
        // 0 for required constraints, whose markers never enter the objective.
        double weight = 0;
        double constant = 0;    // the expression constant in force
    };
    // refs counts the terms of constraints in the tableau that name the variable, so a variable
    // named twice in one constraint counts twice.
    struct VarInfo {
        Variable var;
        Sym sym = 0;
        int refs = 0;
    };

    // Symbol ids are indices into this vector; ids are never reused before reset, so it only
    // grows.
    std::vector<Kind> kinds{Kind::invalid};
    // Keyed by basic symbol; a symbol that is not a key is a parameter with value 0.
    std::unordered_map<Sym, Row> rows;
    Row objective;
    // Set only during phase one, so substituteAll keeps the artificial objective in terms of the
    // current parameters as pivots happen.
    std::unique_ptr<Row> artificial;
    // Keyed by Constraint::id, so copies of one constraint share an entry.
    std::unordered_map<const void*, Tag> constraints;
    std::unordered_map<const void*, VarInfo> vars;
    std::unordered_map<const void*, Constraint> edits;
    std::unordered_map<const void*, Constraint> stays;
    // Restricted basic symbols whose constant went negative, queued for dualOptimize; entries may
    // repeat or go stale, and dualOptimize skips those.
    std::vector<Sym> infeasible;
    std::uint64_t pivots = 0;

    Sym newSymbol(Kind k) {
        kinds.push_back(k);
        return static_cast<Sym>(kinds.size() - 1);
    }
    Kind kind(Sym s) const { return kinds[s]; }
    // Every kind but external counts as restricted, dummies included.
    bool restricted(Sym s) const { return kinds[s] != Kind::external; }

    // The first mention of a variable gets a fresh external symbol and an entry with refs 0, which
    // release removes if the constraint is then refused.
    Sym symbolFor(const Variable& v) {
        auto [it, inserted] = vars.try_emplace(v.id());
        if (inserted) {
            it->second.var = v;
            it->second.sym = newSymbol(Kind::external);
        }
        return it->second.sym;
    }

    void retain(const Constraint& c) {
        for (const Term& t : c.expression().terms()) ++vars[t.variable.id()].refs;
    }

    // Forgets variables no constraint mentions any more (and those made for a refused one).
    void release(const Constraint& c, bool counted) {
        for (const Term& t : c.expression().terms()) {
            auto it = vars.find(t.variable.id());
            if (it == vars.end()) continue;
            // Only a retained constraint decrements. On refusal counted is false, so entries
            // created for this constraint still have refs 0 and go, while variables used elsewhere
            // keep their counts.
            if (counted) --it->second.refs;
            if (it->second.refs <= 0) {
                rows.erase(it->second.sym);
                vars.erase(it);
            }
        }
    }

    // Builds the row over the current parameters: a variable that is already basic is replaced by
    // its row, others enter directly. Marker and error symbols then follow from the relation, with
    // errors weighted into the objective.
    Row createRow(const Constraint& c, Tag& tag) {
        const Expression& expr = c.expression();
        Row row;
        row.constant = expr.constant();
        for (const Term& t : expr.terms()) {
            if (nearZero(t.coefficient)) continue;
            Sym s = symbolFor(t.variable);
            auto it = rows.find(s);
            if (it != rows.end())
                row.addRow(it->second, t.coefficient);
            else
                row.add(s, t.coefficient);
        }
        bool required = c.isRequired();
        tag.weight = required ? 0 : Solver::weightFor(c.priority());
        switch (c.relation()) {
            case Relation::lessThanOrEqual:
            case Relation::greaterThanOrEqual: {
                // An inequality becomes an equation with a slack s >= 0: expr + s = 0 for <=, expr
                // - s = 0 for >=. E.g. x >= 5 with x basic as 10 + s1 gives 0 = 5 + s1 - s.
                double k = c.relation() == Relation::lessThanOrEqual ? 1.0 : -1.0;
                Sym slack = newSymbol(Kind::slack);
                tag.marker = slack;
                tag.markerSign = k;
                row.add(slack, k);
                // The error, with the opposite sign, lets a preference be violated by err >= 0 at
                // a cost of weight times err.
                if (!required) {
                    Sym err = newSymbol(Kind::error);
                    tag.other = err;
                    row.add(err, -k);
                    objective.add(err, tag.weight);
                }
                break;
            }
            case Relation::equal:
                // A dummy is pinned to 0 because neither simplex loop lets it enter; it marks the
                // row for later removal and constant shifts.
                if (required) {
                    Sym dummy = newSymbol(Kind::dummy);
                    tag.marker = dummy;
                    tag.markerSign = 1;
                    row.add(dummy, 1);
                } else {
                    Sym plus = newSymbol(Kind::error);
                    Sym minus = newSymbol(Kind::error);
                    tag.marker = plus;
                    tag.markerSign = -1;
                    tag.other = minus;
                    row.add(plus, -1);
                    row.add(minus, 1);
                    objective.add(plus, tag.weight);
                    objective.add(minus, tag.weight);
                }
                break;
        }
        // Negating keeps the equation and makes the constant non-negative, which lets
        // chooseSubject give a restricted subject a non-negative value.
        if (row.constant < 0) row.negate();
        return row;
    }

    // An external symbol is unrestricted, so it can become basic whatever its sign. Otherwise a
    // fresh marker or error with a negative coefficient works, since solving gives it
    // constant/|coeff| >= 0 and no other row contains it. 0 means none.
    Sym chooseSubject(const Row& row, const Tag& tag) const {
        for (const Cell& c : row.cells)
            if (kind(c.sym) == Kind::external) return c.sym;
        for (Sym s : {tag.marker, tag.other}) {
            if (s == 0) continue;
            Kind k = kind(s);
            if ((k == Kind::slack || k == Kind::error) && row.coeff(s) < 0) return s;
        }
        return 0;
    }

    // True for an empty row too; a row of dummies alone is a combination of required equalities.
    bool allDummies(const Row& row) const {
        for (const Cell& c : row.cells)
            if (kind(c.sym) != Kind::dummy) return false;
        return true;
    }

    // Replaces s in every row, the objective and, during phase one, the artificial objective; a
    // restricted row whose constant turns negative is queued for dualOptimize.
    void substituteAll(Sym s, const Row& row) {
        for (auto& [basic, r] : rows) {
            if (r.substitute(s, row) && restricted(basic) && r.constant < 0) infeasible.push_back(basic);
        }
        objective.substitute(s, row);
        if (artificial) artificial->substitute(s, row);
    }

    // The leaving row is extracted first, so substituteAll does not touch it; entering then
    // becomes basic with that row.
    void pivot(Sym entering, Sym leaving) {
        auto node = rows.extract(leaving);
        Row row = std::move(node.mapped());
        row.solveFor(leaving, entering);
        substituteAll(entering, row);
        rows.emplace(entering, std::move(row));
        ++pivots;
    }

    // Primal simplex. The entering symbol is the first cell, which is also the lowest id because
    // cells are sorted, that is not a dummy and has a negative objective coefficient, since
    // raising it lowers the objective.
    void optimize(const Row& obj) {
        for (;;) {
            Sym entering = 0;
            for (const Cell& c : obj.cells) {
                if (kind(c.sym) != Kind::dummy && c.coeff < -kEps) {
                    entering = c.sym;
                    break;
                }
            }
            if (entering == 0) return;
            Sym leaving = 0;
            double best = std::numeric_limits<double>::infinity();
            for (const auto& [basic, r] : rows) {
                if (!restricted(basic)) continue;
                double a = r.coeff(entering);
                if (a >= -kEps) continue;
                // The amount entering can rise before this basic hits 0; e.g. b = 3 - 2e allows
                // 1.5. The smallest ratio leaves, with ties going to the lower id.
                double ratio = -r.constant / a;
                if (ratio < best || (ratio == best && basic < leaving)) {
                    best = ratio;
                    leaving = basic;
                }
            }
            if (leaving == 0) throw std::logic_error("solver: unbounded objective");
            pivot(entering, leaving);
        }
    }

    // Dual simplex. It takes queued rows from the back and skips those that are no longer basic or
    // no longer negative.
    bool dualOptimize() {
        while (!infeasible.empty()) {
            Sym leaving = infeasible.back();
            infeasible.pop_back();
            auto it = rows.find(leaving);
            if (it == rows.end() || it->second.constant >= 0 || !restricted(leaving)) continue;
            Sym entering = 0;
            double best = std::numeric_limits<double>::infinity();
            for (const Cell& c : it->second.cells) {
                if (kind(c.sym) == Kind::dummy || c.coeff <= kEps) continue;
                // Picks the least ratio of objective coefficient to row coefficient among positive
                // non-dummy cells, keeping the objective optimal; e.g. b = -2 + 4p + q with
                // objective coefficients p: 8 and q: 1 gives ratios 2 and 1, so q enters.
                double ratio = objective.coeff(c.sym) / c.coeff;
                if (ratio < best || (ratio == best && c.sym < entering)) {
                    best = ratio;
                    entering = c.sym;
                }
            }
            // No positive cell means the row cannot become non-negative: the queue is dropped and
            // the change is reported impossible.
            if (entering == 0) {
                infeasible.clear();
                return false;
            }
            pivot(entering, leaving);
        }
        return true;
    }

    // Phase one for a row with no usable subject: an artificial symbol takes the row, and
    // minimising it finds a feasible basis when one exists.
    bool addWithArtificialVariable(const Row& row) {
        // Created as a slack so it is restricted and may enter; its row is the constraint's own
        // row, so art is 0 exactly when the constraint holds.
        Sym art = newSymbol(Kind::slack);
        rows.emplace(art, row);
        // A copy of the row serves as the objective: minimising art searches for a basis where the
        // new constraint holds.
        artificial = std::make_unique<Row>(row);
        optimize(*artificial);
        // The constraint is feasible when art can reach 0.
        bool success = nearZero(artificial->constant);
        artificial.reset();

        // art is either still basic or was pivoted out, in which case it remains only as a column
        // that is removed below.
        auto it = rows.find(art);
        if (it != rows.end()) {
            Row r = std::move(it->second);
            rows.erase(it);
            // On failure the artificial row is the new constraint itself; every other row is
            // still a combination of the old constraints, so dropping it restores the old system.
            if (success && !r.cells.empty()) {
                // art is basic at 0 and must leave before its column is dropped: a slack or error
                // is preferred, else a dummy. E.g. art = 2e solves to e = 0.5 art.
                Sym entering = 0;
                for (const Cell& c : r.cells) {
                    Kind k = kind(c.sym);
                    if (k == Kind::slack || k == Kind::error) {
                        entering = c.sym;
                        break;
                    }
                }
                if (entering == 0) {
                    for (const Cell& c : r.cells)
                        if (kind(c.sym) == Kind::dummy) {
                            entering = c.sym;
                            break;
                        }
                }
                // A row with cells but no slack, error or dummy cannot be pivoted, and the add is
                // refused.
                if (entering == 0) {
                    success = false;
                } else {
                    r.solveFor(art, entering);
                    substituteAll(entering, r);
                    rows.emplace(entering, std::move(r));
                }
            }
        }
        // art leaves every row and the objective; its id is never reused.
        for (auto& [basic, r] : rows) r.remove(art);
        objective.remove(art);
        return success;
    }

    Status add(const Constraint& c) {
        if (c.isNull()) return Status::unknown;
        if (constraints.count(c.id())) return Status::duplicate;
        Tag tag;
        tag.constraint = c;
        tag.constant = c.expression().constant();
        // Such a constraint gets no marker, so remove and setConstant only touch its bookkeeping.
        if (c.priority() <= 0) {  // inert: kept for bookkeeping only
            constraints.emplace(c.id(), std::move(tag));
            return Status::ok;
        }
        Row row = createRow(c, tag);
        Sym subject = chooseSubject(row, tag);
        // Only dummies remain, which are all 0. A nonzero constant contradicts the required
        // equalities; a zero one is redundant, and its own dummy becomes basic at 0 so remove and
        // shiftConstant can find it.
        if (subject == 0 && allDummies(row)) {
            if (!nearZero(row.constant)) {
                // Drops only the variables created for this constraint.
                release(c, false);
                return Status::unsatisfiable;
            }
            subject = tag.marker;
        }
        if (subject == 0) {
            if (!addWithArtificialVariable(row)) {
                release(c, false);
                // Reoptimises the objective after the pivots made during phase one.
                optimize(objective);
                infeasible.clear();
                return Status::unsatisfiable;
            }
        } else {
            row.solveFor(subject);
            substituteAll(subject, row);
            rows.emplace(subject, std::move(row));
        }
        // Retained only once the row is in, so refs count constraints actually in the tableau.
        retain(c);
        constraints.emplace(c.id(), std::move(tag));
        optimize(objective);
        infeasible.clear();
        return Status::ok;
    }

    // Picks the row a non-basic marker enters before removal. First choice is the restricted row
    // with a negative coefficient and the least -constant/a, then the restricted positive one with
    // the least constant/a, then the lowest unrestricted basic. E.g. b1 = 4 - 2m and b2 = 3 - m
    // give ratios 2 and 3, so b1 leaves.
    Sym leavingRowForMarker(Sym marker) const {
        Sym first = 0, second = 0, third = 0;
        double r1 = std::numeric_limits<double>::infinity();
        double r2 = std::numeric_limits<double>::infinity();
        for (const auto& [basic, r] : rows) {
            double a = r.coeff(marker);
            if (a == 0.0) continue;
            if (!restricted(basic)) {
                if (third == 0 || basic < third) third = basic;
                continue;
            }
            if (a < 0) {
                double ratio = -r.constant / a;
                if (ratio < r1 || (ratio == r1 && basic < first)) {
                    r1 = ratio;
                    first = basic;
                }
            } else {
                double ratio = r.constant / a;
                if (ratio < r2 || (ratio == r2 && basic < second)) {
                    r2 = ratio;
                    second = basic;
                }
            }
        }
        return first ? first : second ? second : third;
    }

    Status remove(const Constraint& c) {
        auto it = constraints.find(c.id());
        if (it == constraints.end()) return Status::unknown;
        Tag tag = std::move(it->second);
        constraints.erase(it);
        // An inert constraint added nothing to rows, objective or refs.
        if (tag.marker == 0) return Status::ok;

        // The objective is written in parameters, so a basic error's weight is taken out through
        // its row; e.g. weight 2 with err = 1 + p subtracts 2 from the constant and 2 from p.
        for (Sym err : {tag.marker, tag.other}) {
            if (err == 0 || kind(err) != Kind::error) continue;
            auto r = rows.find(err);
            if (r != rows.end())
                objective.addRow(r->second, -tag.weight);
            else
                objective.add(err, -tag.weight);
        }
        // In solved form a basic symbol appears in no other row, so erasing its row removes the
        // constraint.
        if (!rows.erase(tag.marker)) {
            Sym leaving = leavingRowForMarker(tag.marker);
            if (leaving != 0) {
                // After the pivot the marker is basic, and erasing that row drops the constraint;
                // with no leaving row the marker was in no row.
                pivot(tag.marker, leaving);
                rows.erase(tag.marker);
            }
        }
        // Erased only if basic; as a parameter its cells stay, worth 0.
        if (tag.other) rows.erase(tag.other);
        optimize(objective);
        infeasible.clear();
        // Variables are released last, after the tableau no longer depends on this constraint.
        release(c, true);
        return Status::ok;
    }

    // Renames the marker so the constraint's constant moves by `delta`. False (and nothing
    // changed) when a required equality that another one made redundant would break.
    bool shiftConstant(const Tag& tag, double delta) {
        // A >= constraint whose constant rises by 2 gives shift -2: the old slack equals the new
        // one minus 2.
        double shift = delta * tag.markerSign;  // marker = new marker + shift
        auto basicRow = rows.find(tag.marker);
        if (basicRow != rows.end()) {
            Row& r = basicRow->second;
            // A basic marker becomes r - shift. A dummy must stay at 0, so any nonzero result
            // means another required equality fixes it, and nothing is changed.
            if (kind(tag.marker) == Kind::dummy && !nearZero(r.constant - shift)) return false;
            r.constant -= shift;
            if (restricted(tag.marker) && r.constant < 0) infeasible.push_back(tag.marker);
            return true;
        }
        // A non-basic marker is 0, so each row containing it gains a * shift; e.g. b = 1 + 3m with
        // shift -2 becomes -5 and is queued.
        std::vector<std::pair<Row*, double>> touched;
        bool conflict = false;
        for (auto& [basic, r] : rows) {
            double a = r.coeff(tag.marker);
            if (a == 0.0) continue;
            r.constant += a * shift;
            touched.emplace_back(&r, a * shift);
            // Basic dummies must stay 0, so any change is a conflict and every touched constant is
            // restored.
            if (kind(basic) == Kind::dummy) {
                if (!nearZero(r.constant)) conflict = true;
            } else if (restricted(basic) && r.constant < 0) {
                infeasible.push_back(basic);
            }
        }
        if (conflict) {
            for (auto& [r, d] : touched) r->constant -= d;
            infeasible.clear();
            return false;
        }
        // Applies only when the marker is non-basic; the objective never contains a basic symbol.
        objective.constant += objective.coeff(tag.marker) * shift;
        return true;
    }

    Status setConstant(const Constraint& c, double value) {
        auto it = constraints.find(c.id());
        if (it == constraints.end()) return Status::unknown;
        Tag& tag = it->second;
        // Measured from the constant in force; an unchanged value returns early.
        double delta = value - tag.constant;
        if (delta == 0.0) return Status::ok;
        if (tag.marker == 0) {
            tag.constant = value;
            return Status::ok;
        }
        if (!shiftConstant(tag, delta)) return Status::unsatisfiable;
        if (!dualOptimize()) {
            // The change made a required constraint impossible: move back. The basis is still
            // optimal for the objective, so the dual simplex finds the old solution again.
            shiftConstant(tag, -delta);
            if (!dualOptimize()) throw std::logic_error("solver: could not restore a constant");
            return Status::unsatisfiable;
        }
        // Updated only on success, so constantOf reports the constant actually in force.
        tag.constant = value;
        return Status::ok;
    }

    // Reads row constants directly: a non-basic variable is a parameter at 0, and Variable::value
    // is not consulted.
    double valueOf(const Variable& v) const {
        auto it = vars.find(v.id());
        if (it == vars.end()) return 0;
        auto r = rows.find(it->second.sym);
        return r == rows.end() ? 0.0 : r->second.constant;
    }
};

Solver::Solver() : impl_(std::make_unique<Impl>()) {}
Solver::~Solver() = default;

Status Solver::addConstraint(const Constraint& c) { return impl_->add(c); }
Status Solver::removeConstraint(const Constraint& c) { return impl_->remove(c); }
// Also true for inert constraints, which are recorded too.
bool Solver::hasConstraint(const Constraint& c) const { return impl_->constraints.count(c.id()) != 0; }
Status Solver::setConstant(const Constraint& c, double expressionConstant) {
    return impl_->setConstant(c, expressionConstant);
}
double Solver::constantOf(const Constraint& c) const {
    auto it = impl_->constraints.find(c.id());
    return it == impl_->constraints.end() ? c.expression().constant() : it->second.constant;
}

Status Solver::addEditVariable(const Variable& v, double priority) {
    if (impl_->edits.count(v.id())) return Status::duplicate;
    // The constraint is v - value == 0, so its expression constant is minus the value; e.g. v at
    // 40 gives -40.
    Constraint c(Expression(v) - v.value(), Relation::equal, priority);
    Status s = impl_->add(c);
    // Recorded only when the add succeeded, so a refused edit can be added again.
    if (s == Status::ok) impl_->edits.emplace(v.id(), c);
    return s;
}

Status Solver::removeEditVariable(const Variable& v) {
    auto it = impl_->edits.find(v.id());
    if (it == impl_->edits.end()) return Status::unknown;
    Constraint c = it->second;
    impl_->edits.erase(it);
    return impl_->remove(c);
}

bool Solver::hasEditVariable(const Variable& v) const { return impl_->edits.count(v.id()) != 0; }

Status Solver::suggestValue(const Variable& v, double value) {
    auto it = impl_->edits.find(v.id());
    if (it == impl_->edits.end()) return Status::unknown;
    // Negated for the same reason: after adding v at 40, suggestValue(v, 60) sets the constant to
    // -60, a delta of -20.
    return impl_->setConstant(it->second, -value);
}

Status Solver::addStay(const Variable& v, double priority) {
    if (impl_->stays.count(v.id())) return Status::duplicate;
    // Clamped to 999, so a stay is always a preference, never a required equality.
    Constraint c(Expression(v) - v.value(), Relation::equal, std::min(priority, strength::required - 1));
    Status s = impl_->add(c);
    if (s == Status::ok) impl_->stays.emplace(v.id(), c);
    return s;
}

Status Solver::removeStay(const Variable& v) {
    auto it = impl_->stays.find(v.id());
    if (it == impl_->stays.end()) return Status::unknown;
    Constraint c = it->second;
    impl_->stays.erase(it);
    return impl_->remove(c);
}

double Solver::valueOf(const Variable& v) const { return impl_->valueOf(v); }

// A variable that is not basic gets 0.
void Solver::updateVariables() {
    for (auto& [id, info] : impl_->vars) {
        auto r = impl_->rows.find(info.sym);
        info.var.setValue(r == impl_->rows.end() ? 0.0 : r->second.constant);
    }
}

// Drops the tableau, symbols, edit variables and stays; the pivot count restarts at 0.
void Solver::reset() { impl_ = std::make_unique<Impl>(); }

std::size_t Solver::constraintCount() const { return impl_->constraints.size(); }
std::size_t Solver::rowCount() const { return impl_->rows.size(); }
std::uint64_t Solver::pivotCount() const { return impl_->pivots; }

// Medium (500) weighs 1, strong (750) about 316 and weak (250) about 0.0032; required constraints
// never use it.
double Solver::weightFor(double priority) { return std::pow(10.0, (priority - 500.0) / 100.0); }

}  // namespace ui::solver
