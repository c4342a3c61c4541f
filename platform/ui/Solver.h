// An incremental linear constraint solver of the Cassowary kind: a simplex tableau kept in
// solved form, so that constraints can be added and removed one at a time and the constant of
// a constraint already in the tableau (an edit variable's suggested value, a layout
// constraint's constant) can change with a few dual-simplex pivots instead of a new solve.
//
// Variables are handles (copies share one value). A constraint is `expression relation 0`
// built from `lhs == rhs`, `lhs <= rhs`, `lhs >= rhs` (the expression is lhs - rhs) and has
// a priority from 1 to 1000: 1000 is required, anything lower is a preference whose violation
// costs weight(priority) per point, where each 100 of priority is worth ten times more, so a
// higher priority wins every practical conflict with a lower one. Priority 0 or less is
// accepted and has no effect.
//
// A required constraint that cannot hold together with the required constraints already in
// the solver is refused with Status::unsatisfiable and leaves the solver as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui::solver {

class Variable {
public:
    Variable();
    explicit Variable(std::string name);

    const std::string& name() const;
    // The value written by the last Solver::updateVariables() (0 before that).
    double value() const;
    void setValue(double v);

    // Identity: copies of one variable are the same variable.
    bool sameAs(const Variable& other) const { return d_ == other.d_; }
    const void* id() const { return d_.get(); }

private:
    struct Data {
        std::string name;
        double value = 0;
    };
    std::shared_ptr<Data> d_;
};

struct Term {
    Variable variable;
    double coefficient = 1;
};

class Expression {
public:
    Expression() = default;
    Expression(double constant) : constant_(constant) {}  // NOLINT: implicit by design
    Expression(const Variable& v) : terms_{Term{v, 1}} {}  // NOLINT
    Expression(const Term& t) : terms_{t} {}                // NOLINT
    Expression(std::vector<Term> terms, double constant) : terms_(std::move(terms)), constant_(constant) {}

    const std::vector<Term>& terms() const { return terms_; }
    double constant() const { return constant_; }
    void setConstant(double c) { constant_ = c; }
    Expression& add(const Expression& other, double factor = 1);
    Expression& add(const Variable& v, double coefficient);
    // The value with the variables' current values.
    double value() const;

private:
    std::vector<Term> terms_;
    double constant_ = 0;
};

Expression operator+(const Expression& a, const Expression& b);
Expression operator-(const Expression& a, const Expression& b);
Expression operator-(const Expression& a);
Expression operator*(const Expression& a, double k);
Expression operator*(double k, const Expression& a);
Expression operator/(const Expression& a, double k);

enum class Relation { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };

namespace strength {
inline constexpr double required = 1000;
inline constexpr double strong = 750;
inline constexpr double medium = 500;
inline constexpr double weak = 250;
}  // namespace strength

// A constraint `expression relation 0` with a priority. Copies share identity.
class Constraint {
public:
    Constraint();
    Constraint(Expression expression, Relation relation, double priority = strength::required);

    const Expression& expression() const;
    Relation relation() const;
    double priority() const;
    bool isRequired() const { return priority() >= strength::required; }
    // The same constraint at another priority (a new constraint).
    Constraint withPriority(double priority) const;
    bool isNull() const { return !d_; }

    bool sameAs(const Constraint& other) const { return d_ == other.d_; }
    const void* id() const { return d_.get(); }

private:
    struct Data {
        Expression expression;
        Relation relation = Relation::equal;
        double priority = strength::required;
    };
    std::shared_ptr<const Data> d_;
};

// Comparisons build constraints (lhs - rhs relation 0) at the required priority.
Constraint operator==(const Expression& lhs, const Expression& rhs);
Constraint operator<=(const Expression& lhs, const Expression& rhs);
Constraint operator>=(const Expression& lhs, const Expression& rhs);

enum class Status {
    ok,
    unsatisfiable,  // a required constraint conflicts with the required ones present
    duplicate,      // the constraint (or edit variable, or stay) is already there
    unknown,        // not in the solver
};

const char* toString(Status s);

class Solver {
public:
    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    Status addConstraint(const Constraint& c);
    Status removeConstraint(const Constraint& c);
    bool hasConstraint(const Constraint& c) const;

    // Replaces the constant of a constraint in the solver (the constant of its expression
    // lhs - rhs) without rebuilding it. On unsatisfiable (a required constraint that can no
    // longer hold) the old constant stays in force.
    Status setConstant(const Constraint& c, double expressionConstant);
    // The constant in force for a constraint in the solver (its expression's at first).
    double constantOf(const Constraint& c) const;

    // Edit variables: `v == suggested value` at the priority (strong by default); a new
    // suggestion moves the constant of that constraint (see setConstant). The first value
    // is the variable's current value.
    Status addEditVariable(const Variable& v, double priority = strength::strong);
    Status removeEditVariable(const Variable& v);
    bool hasEditVariable(const Variable& v) const;
    Status suggestValue(const Variable& v, double value);

    // Stays: a weak wish that the variable keeps the value it has now.
    Status addStay(const Variable& v, double priority = strength::weak);
    Status removeStay(const Variable& v);

    // The solved value of a variable (0 for one the solver does not know).
    double valueOf(const Variable& v) const;
    // Writes every known variable's solved value into it.
    void updateVariables();

    // Removes everything.
    void reset();

    std::size_t constraintCount() const;
    std::size_t rowCount() const;
    // Simplex pivots done since the solver was made (for tests and benchmarks).
    std::uint64_t pivotCount() const;

    // The weight of a preference's violation per point at this priority.
    static double weightFor(double priority);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui::solver

namespace ui {
using Solver = solver::Solver;
}
