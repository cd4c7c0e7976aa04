/*
 * Evaluates typed arithmetic in a small part of a script language. The text form first qualifies
 * bare function names with "Math."; after that a text is cut into tokens, parsed into a tree of
 * nodes and walked to a value. Syntax errors and unknown names are thrown as one exception type,
 * which State::run catches and turns into an empty result. Assigned variables live in the
 * evaluator's State from one evaluation to the next, so the calls that run an expression hold the
 * mutex. Two further functions turn doubles into the script language's number text and read such
 * text back.
 */
#include "foundation/QKArithmeticStringEvaluator.h"

#include "foundation/LGRGroupingMarks.h"
#include "foundation/QKNSCharacterSetAdditions.h"

#include <QHash>
#include <QRandomGenerator>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// The names that may be typed without "Math.", in the order they are rewritten: a shorter name that begins a longer
// one (cos, cosh) is qualified first, and the longer name is then found already qualified.
const char* const unqualifiedNames[]
    = { "abs", "acos", "acosh", "asin", "asinh", "atan", "atan2", "cbrt", "ceil", "cos", "cosh", "exp", "floor", "log",
          "max", "min", "pow", "random", "round", "sign", "sin", "sinh", "sqrt", "tan", "tanh", "trunc" };

enum class Function {
    Abs,
    Acos,
    Acosh,
    Asin,
    Asinh,
    Atan,
    Atan2,
    Cbrt,
    Ceil,
    Cos,
    Cosh,
    Exp,
    Floor,
    Log,
    Max,
    Min,
    Pow,
    Random,
    Round,
    Sign,
    Sin,
    Sinh,
    Sqrt,
    Tan,
    Tanh,
    Trunc,
    Log10,
    Log2,
    Hypot
};

// Looked up with the exact name after "Math.", so the keys are case-sensitive. log10 and log2 may
// be typed bare because rewrite() finds "log" at their start; hypot contains none of the bare
// names and needs its "Math.".
const QHash<QString, Function>& mathFunctions()
{
    static const QHash<QString, Function> functions {
        { "abs", Function::Abs },
        { "acos", Function::Acos },
        { "acosh", Function::Acosh },
        { "asin", Function::Asin },
        { "asinh", Function::Asinh },
        { "atan", Function::Atan },
        { "atan2", Function::Atan2 },
        { "cbrt", Function::Cbrt },
        { "ceil", Function::Ceil },
        { "cos", Function::Cos },
        { "cosh", Function::Cosh },
        { "exp", Function::Exp },
        { "floor", Function::Floor },
        { "log", Function::Log },
        { "max", Function::Max },
        { "min", Function::Min },
        { "pow", Function::Pow },
        { "random", Function::Random },
        { "round", Function::Round },
        { "sign", Function::Sign },
        { "sin", Function::Sin },
        { "sinh", Function::Sinh },
        { "sqrt", Function::Sqrt },
        { "tan", Function::Tan },
        { "tanh", Function::Tanh },
        { "trunc", Function::Trunc },
        { "log10", Function::Log10 },
        { "log2", Function::Log2 },
        { "hypot", Function::Hypot },
    };
    return functions;
}

const QHash<QString, double>& mathConstants()
{
    static const QHash<QString, double> constants {
        { "E", M_E },
        { "LN10", M_LN10 },
        { "LN2", M_LN2 },
        { "LOG10E", M_LOG10E },
        { "LOG2E", M_LOG2E },
        { "PI", M_PI },
        { "SQRT1_2", M_SQRT1_2 },
        { "SQRT2", M_SQRT2 },
    };
    return constants;
}

// A result of any subexpression. Anything but a number counts as NaN in arithmetic, so "undefined
// + 1" is NaN and not a failure. functionName is filled for the Function kind alone and is the key
// into mathFunctions().
struct Value {
    enum class Kind { Undefined, Number, MathObject, Function } kind = Kind::Undefined;
    double number = 0;
    QString functionName;

    static Value ofNumber(double n) { return Value { Kind::Number, n, {} }; }
    double toNumber() const { return kind == Kind::Number ? number : NaN; }
};

// Raised inside an evaluation for a syntax error, an unknown name or a call of something that is no function; the
// evaluation then gives "undefined". Never leaves this file.
struct EvaluationFailure { };

// Lexer ------------------------------------------------------------------------------------------------------------

struct EvaluatorToken {
    // number is set for Number tokens, text for identifiers and punctuators. A default-made token
    // is End, which is how the lexer reports that the text is used up.
    enum class Kind { Number, Identifier, Punctuator, End } kind = Kind::End;
    double number = 0;
    QString text;
};

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || c.isDigit();
}

// ASCII digits only, while isIdentifierPart also takes digits of other scripts. The number reader
// subtracts '0' from what passes here, so widening this test would break its values.
bool isDigitChar(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSpace(QChar c)
{
    // U+FEFF is a format character in Unicode, which QChar::isSpace does not count as white space,
    // though the script language skips it.
    return c.isSpace() || c == QChar(0xFEFF);
}

// A decimal literal that from_chars finds out of range: infinite when its leading digit stands above the decimal
// point, else zero.
double outOfRangeDecimal(const std::string& integer, const std::string& fraction, long long exponent)
{
    // from_chars reports overflow and underflow with the same error, so the direction is found
    // from the place of the first nonzero digit. "1e400" has one integer digit: 1 + 400 is above
    // 0, hence infinite. "0.001e-400" has two zeros before its first digit: -2 - 400 is below 0,
    // hence zero.
    const size_t firstNonZero = integer.find_first_not_of('0');
    long long magnitude;
    if (firstNonZero != std::string::npos) {
        magnitude = (long long)(integer.size() - firstNonZero);
    } else {
        const size_t firstInFraction = fraction.find_first_not_of('0');
        if (firstInFraction == std::string::npos)
            return 0.0;
        magnitude = -(long long)firstInFraction;
    }
    return magnitude + exponent > 0 ? Infinity : 0.0;
}

// Cuts the text into tokens, reading numbers with the decimal and grouping marks it is given. The
// text is held by reference and must outlive the lexer; the marks are copied because the
// constructor may clear the grouping mark.
class Lexer {
public:
    Lexer(const QString& text, const QKArithmeticStringEvaluator::NumberMarks& marks)
        : m_text(text)
        , m_decimalMark(marks.decimal)
        , m_marks(marks)
    {
        // A grouping mark that is the decimal mark too groups nothing.
        if (m_marks.grouping.size() == 1 && m_marks.grouping.front() == m_decimalMark)
            m_marks.grouping.clear();
    }

    // The list ends with exactly one End token. The parser relies on it: current() and lookahead()
    // need no check for an empty list, and the whole text has been cut before parsing begins.
    std::vector<EvaluatorToken> tokens()
    {
        std::vector<EvaluatorToken> result;
        while (true) {
            EvaluatorToken token = next();
            const bool end = token.kind == EvaluatorToken::Kind::End;
            result.push_back(std::move(token));
            if (end)
                return result;
        }
    }

private:
    // Past the end this answers a null character, which is no digit, letter or mark, so the loops
    // in number() stop there without a bounds test of their own.
    QChar peek(qsizetype ahead = 0) const { return m_i + ahead < m_text.size() ? m_text.at(m_i + ahead) : QChar(); }

    // The length of the grouping mark at `at` when a digit follows it, else 0: any run of white space where the mark
    // is a space, any apostrophe where it is an apostrophe, else the mark itself.
    qsizetype groupingMarkAt(qsizetype at) const
    {
        const QString& grouping = m_marks.grouping;
        if (grouping.isEmpty() || at >= m_text.size())
            return 0;
        qsizetype end = at;
        if (LGRGroupingMarks::isSpaceMark(grouping)) {
            while (end < m_text.size() && isSpace(m_text.at(end)))
                ++end;
        } else if (LGRGroupingMarks::isApostropheMark(grouping)
            && LGRGroupingMarks::isApostropheMark(QStringView(m_text).mid(at, 1))) {
            end = at + 1;
        } else if (QStringView(m_text).mid(at).startsWith(grouping)) {
            end = at + grouping.size();
        }
        // The digit after the mark decides. With a space as the mark, "1 250" has a grouping mark
        // after the 1, but in "1 + 2" the space is followed by "+", the answer is 0 and the number
        // ends.
        return end > at && end < m_text.size() && isDigitChar(m_text.at(end)) ? end - at : 0;
    }

    EvaluatorToken next()
    {
        while (m_i < m_text.size() && isSpace(m_text.at(m_i)))
            ++m_i;
        if (m_i >= m_text.size())
            return EvaluatorToken {};
        const QChar c = m_text.at(m_i);
        // A decimal mark begins a number only when a digit follows: ".5" is a number, while the
        // "." of "Math.PI" goes on to the punctuators.
        if (isDigitChar(c) || (c == m_decimalMark && isDigitChar(peek(1))))
            return number();
        if (isIdentifierStart(c)) {
            const qsizetype start = m_i;
            while (m_i < m_text.size() && isIdentifierPart(m_text.at(m_i)))
                ++m_i;
            return EvaluatorToken { EvaluatorToken::Kind::Identifier, 0, m_text.mid(start, m_i - start) };
        }
        // The first match wins, so longer operators must stand before their own beginnings; with
        // "*" ahead of "**=", the text "a**=2" would fall into the wrong tokens.
        static const char* const punctuators[]
            = { "**=", "**", "+=", "-=", "*=", "/=", "%=", "+", "-", "*", "/", "%", "(", ")", ",", ".", "=" };
        // Where "," is the decimal mark, ";" takes its place between operands and arguments.
        const bool commaDecimals = m_decimalMark == QLatin1Char(',');
        if (commaDecimals && c == QLatin1Char(';')) {
            ++m_i;
            return EvaluatorToken { EvaluatorToken::Kind::Punctuator, 0, QStringLiteral(",") };
        }
        for (const char* p : punctuators) {
            const QLatin1String candidate(p);
            // With decimal commas a "," that gets here began no number and separates nothing, so
            // it ends in the failure below: "max(a; b)" is read, "max(a, b)" is not.
            if (commaDecimals && candidate == QLatin1String(","))
                continue;
            if (QStringView(m_text).mid(m_i).startsWith(candidate)) {
                m_i += candidate.size();
                return EvaluatorToken { EvaluatorToken::Kind::Punctuator, 0, QString(candidate) };
            }
        }
        throw EvaluationFailure {};
    }

    EvaluatorToken number()
    {
        double value = 0;
        const QChar c = m_text.at(m_i);
        // Prefixed numbers take neither grouping marks, decimals nor an exponent. "0x1F" gives 1 *
        // 16 + 15 = 31. The value builds up in a double, so a long one loses low digits instead of
        // wrapping round.
        const QChar radixMark = peek(1).toLower();
        if (c == QLatin1Char('0')
            && (radixMark == QLatin1Char('x') || radixMark == QLatin1Char('o') || radixMark == QLatin1Char('b'))) {
            const int radix = radixMark == QLatin1Char('x') ? 16 : radixMark == QLatin1Char('o') ? 8 : 2;
            m_i += 2;
            int digits = 0;
            while (m_i < m_text.size()) {
                const QChar d = m_text.at(m_i).toLower();
                // Starting at radix marks the character as no digit, so anything unrecognised ends
                // the loop. In "0b12" the 2 stops it as well, and the run-on check at the end of
                // number() then refuses the text.
                int digit = radix;
                if (isDigitChar(d))
                    digit = d.unicode() - '0';
                else if (d >= QLatin1Char('a') && d <= QLatin1Char('f'))
                    digit = d.unicode() - 'a' + 10;
                if (digit >= radix)
                    break;
                value = value * radix + digit;
                ++digits;
                ++m_i;
            }
            if (digits == 0)
                throw EvaluationFailure {};
        } else {
            const qsizetype start = m_i;
            std::string integer;
            std::string fraction;
            bool grouped = false;
            // A grouping mark between two digits is the number's, whether or not it groups as it should.
            while (true) {
                if (isDigitChar(peek())) {
                    // A mark can only come after a first digit; a number that starts with its
                    // decimal mark has an empty integer part and goes straight to the decimals.
                    integer += char(m_text.at(m_i++).unicode());
                } else if (const qsizetype mark = integer.empty() ? 0 : groupingMarkAt(m_i)) {
                    grouped = true;
                    m_i += mark;
                } else {
                    break;
                }
            }
            // The mark may stand without decimals, so "5." reads as 5. It is consumed here once; a
            // second one is caught by the run-on check at the end.
            if (peek() == m_decimalMark) {
                ++m_i;
                while (isDigitChar(peek()))
                    fraction += char(m_text.at(m_i++).unicode());
                // A grouping mark among the decimals groups nothing: "1.250,00" where "," groups is no number.
                if (!fraction.empty() && groupingMarkAt(m_i))
                    throw EvaluationFailure {};
            }
            // Where the numbers are written as a region writes them, a "," between two digits that is not the
            // region's grouping mark is a slip of another region's marks, not the sequence operator: "1,250.00"
            // is never read as 250.00.
            if (!m_marks.grouping.isEmpty() && m_decimalMark != QLatin1Char(',') && peek() == QLatin1Char(',')
                && isDigitChar(peek(1)))
                throw EvaluationFailure {};
            // The group sizes are checked on the text as typed, because `integer` has already lost
            // its marks. The check comes before the exponent is read, so the piece taken from
            // start holds just the digits and marks of the number.
            if (grouped) {
                const QString written = LGRGroupingMarks::withApostrophesAsMark(
                    m_text.mid(start, m_i - start), QStringView(&m_decimalMark, 1), m_marks.grouping);
                if (!LGRGroupingMarks::groupWholeGroups(written, QStringView(&m_decimalMark, 1), m_marks.grouping,
                        m_marks.groupingSize > 0 ? m_marks.groupingSize : 3, m_marks.secondaryGroupingSize))
                    throw EvaluationFailure {};
            }
            long long exponent = 0;
            if (peek() == QLatin1Char('e') || peek() == QLatin1Char('E')) {
                // The sign and digits are read ahead with j, and m_i moves on once at least one
                // digit is known to be there: "2e3" is 2000, while "2e" and "2e+" fail.
                qsizetype j = m_i + 1;
                bool negative = false;
                if (j < m_text.size() && (m_text.at(j) == QLatin1Char('+') || m_text.at(j) == QLatin1Char('-')))
                    negative = m_text.at(j++) == QLatin1Char('-');
                if (j >= m_text.size() || !isDigitChar(m_text.at(j)))
                    throw EvaluationFailure {};
                // The cap keeps the multiplication by ten inside a long long however many digits
                // are typed. It lies far beyond the range of a double, so the result is still
                // infinity or zero, as for the uncapped exponent.
                for (; j < m_text.size() && isDigitChar(m_text.at(j)); ++j)
                    exponent = qMin<long long>(exponent * 10 + (m_text.at(j).unicode() - '0'), 1000000000LL);
                if (negative)
                    exponent = -exponent;
                m_i = j;
            }
            // from_chars knows only "." as the decimal mark and no grouping, so the literal is put
            // together afresh: "1.250,5" with "," for decimals and "." for groups becomes
            // "1250.5e0".
            std::string literal = (integer.empty() ? std::string("0") : integer)
                + (fraction.empty() ? std::string() : "." + fraction) + "e" + std::to_string(exponent);
            const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
            (void)end;
            if (error == std::errc::result_out_of_range)
                value = outOfRangeDecimal(integer, fraction, exponent);
            else if (error != std::errc())
                throw EvaluationFailure {};
        }
        // "3in", "1.5.3" or "1,5.3": a number may not run straight into a name or another number.
        if (m_i < m_text.size()
            && (isIdentifierPart(m_text.at(m_i)) || m_text.at(m_i) == QLatin1Char('.')
                || m_text.at(m_i) == m_decimalMark))
            throw EvaluationFailure {};
        return EvaluatorToken { EvaluatorToken::Kind::Number, value, {} };
    }

    const QString& m_text;
    QChar m_decimalMark;
    QKArithmeticStringEvaluator::NumberMarks m_marks;
    qsizetype m_i = 0;
};

// Parser: builds a tree first, so a syntax error anywhere stops the evaluation before any variable changes. -------

struct Node {
    // Children are indices into the node vector, not pointers, because the vector moves its nodes
    // as it grows. Their order is fixed between parser and evaluator: Call holds the callee and
    // then its arguments, Assign the value and then the target's Identifier node, Binary and Comma
    // the left side and then the right, Member its object.
    enum class Kind { Number, Identifier, Member, Call, Negate, Plus, Binary, Comma, Assign } kind;
    double number = 0;
    QString name; // identifier, member name, binary or assignment operator
    std::vector<int> children;
};

// A recursive-descent parser with one method per precedence level, from expression() for the
// comma, which binds loosest, down to primary(). A method leaves m_position behind what it has
// read and answers the index of the node it built. The nodes belong to the caller.
class Parser {
public:
    Parser(std::vector<EvaluatorToken> tokens, std::vector<Node>& nodes)
        : m_tokens(std::move(tokens))
        , m_nodes(nodes)
    {
    }

    int program()
    {
        const int root = expression();
        // Tokens left over after a full expression are an error: "2 3" and "2)" would otherwise
        // count as 2.
        if (current().kind != EvaluatorToken::Kind::End)
            throw EvaluationFailure {};
        return root;
    }

private:
    // Counts parse levels so nesting cannot exhaust the stack; every nesting construct passes through here.
    struct Depth {
        Depth(int& depth, int limit)
            : m_depth(depth)
        {
            // When this throws, the destructor does not run and the counter stays raised. That
            // does no harm because the exception leaves the parser for good: State::run makes a
            // new one for every text.
            if (++m_depth > limit)
                throw EvaluationFailure {};
        }
        ~Depth() { --m_depth; }
        int& m_depth;
    };
    // A plain parenthesis passes seven levels, from expression() to primary(), so sixteen frames
    // per nesting level let the nesting limit act first for those. The frame limit is what bounds
    // chains that open no parenthesis, such as "2**2**2" or "a=b=c".
    static constexpr int frameLimit = QKArithmeticStringEvaluator::maximumNesting * 16;

    const EvaluatorToken& current() const { return m_tokens[m_position]; }
    // Stays on the closing End token at the end of the list, so asking for the token after the
    // last one is allowed.
    const EvaluatorToken& lookahead() const { return m_tokens[qMin(m_position + 1, m_tokens.size() - 1)]; }
    bool isPunctuator(const char* p) const
    {
        return current().kind == EvaluatorToken::Kind::Punctuator && current().text == QLatin1String(p);
    }
    bool accept(const char* p)
    {
        if (!isPunctuator(p))
            return false;
        ++m_position;
        return true;
    }
    void expect(const char* p)
    {
        if (!accept(p))
            throw EvaluationFailure {};
    }
    int add(Node node)
    {
        m_nodes.push_back(std::move(node));
        return int(m_nodes.size() - 1);
    }

    int expression()
    {
        Depth depth(m_depth, frameLimit);
        // A comma here is the sequence operator, and the value of "(1, 2)" is 2. Each further
        // comma takes the tree built so far as its left side, which keeps evaluation in written
        // order.
        int left = assignment();
        while (accept(",")) {
            const int right = assignment();
            left = add(Node { Node::Kind::Comma, 0, {}, { left, right } });
        }
        return left;
    }

    int assignment()
    {
        Depth depth(m_depth, frameLimit);
        static const char* const operators[] = { "=", "+=", "-=", "*=", "/=", "%=", "**=" };
        // Only a bare name directly before the operator is a target. "(a) = 1" or "Math.x = 1" is
        // parsed as an ordinary expression, and the "=" left over then fails in program().
        if (current().kind == EvaluatorToken::Kind::Identifier
            && lookahead().kind == EvaluatorToken::Kind::Punctuator) {
            for (const char* op : operators) {
                if (lookahead().text == QLatin1String(op)) {
                    const QString name = current().text;
                    m_position += 2;
                    // Calling itself makes assignment group from the right: "a = b = 3" sets b
                    // first and then a.
                    const int value = assignment();
                    Node node { Node::Kind::Assign, 0, QLatin1String(op), { value } };
                    node.children.push_back(add(Node { Node::Kind::Identifier, 0, name, {} }));
                    return add(std::move(node));
                }
            }
        }
        return additive();
    }

    int additive()
    {
        Depth depth(m_depth, frameLimit);
        int left = multiplicative();
        while (isPunctuator("+") || isPunctuator("-")) {
            const QString op = current().text;
            ++m_position;
            const int right = multiplicative();
            // The tree so far becomes the left operand, so equal operators group from the left:
            // "10-4-3" is (10-4)-3 = 3. multiplicative() does the same for its three operators.
            left = add(Node { Node::Kind::Binary, 0, op, { left, right } });
        }
        return left;
    }

    int multiplicative()
    {
        Depth depth(m_depth, frameLimit);
        int left = exponentiation();
        while (isPunctuator("*") || isPunctuator("/") || isPunctuator("%")) {
            const QString op = current().text;
            ++m_position;
            const int right = exponentiation();
            left = add(Node { Node::Kind::Binary, 0, op, { left, right } });
        }
        return left;
    }

    int exponentiation()
    {
        Depth depth(m_depth, frameLimit);
        if (isPunctuator("+") || isPunctuator("-")) {
            const int operand = unary();
            // "-2**2" is ambiguous and not allowed; "(-2)**2" and "-(2**2)" are.
            if (isPunctuator("**"))
                throw EvaluationFailure {};
            return operand;
        }
        const int base = postfix();
        if (accept("**")) {
            // The exponent is parsed by this same method, which groups powers from the right and
            // lets the exponent carry a sign: "2**3**2" is 2**9 = 512 and "2**-1" is 0.5.
            const int exponent = exponentiation();
            return add(Node { Node::Kind::Binary, 0, QStringLiteral("**"), { base, exponent } });
        }
        return base;
    }

    int unary()
    {
        Depth depth(m_depth, frameLimit);
        // There is no "--" token, so "--3" is two signs and gives 3. Each sign also counts as a
        // nesting level, which bounds a long row of them more tightly than the frame limit does.
        if (accept("-")) {
            Depth nesting(m_nesting, QKArithmeticStringEvaluator::maximumNesting);
            return add(Node { Node::Kind::Negate, 0, {}, { unary() } });
        }
        if (accept("+")) {
            Depth nesting(m_nesting, QKArithmeticStringEvaluator::maximumNesting);
            return add(Node { Node::Kind::Plus, 0, {}, { unary() } });
        }
        return postfix();
    }

    int postfix()
    {
        Depth depth(m_depth, frameLimit);
        // Names and calls chain from the left: "Math.max(1, 2)" becomes an Identifier, a Member
        // around it and a Call around that.
        int node = primary();
        while (true) {
            if (accept(".")) {
                if (current().kind != EvaluatorToken::Kind::Identifier)
                    throw EvaluationFailure {};
                node = add(Node { Node::Kind::Member, 0, current().text, { node } });
                ++m_position;
            } else if (accept("(")) {
                Depth nesting(m_nesting, QKArithmeticStringEvaluator::maximumNesting);
                Node call { Node::Kind::Call, 0, {}, { node } };
                while (!accept(")")) {
                    // An argument is an assignment(), not an expression(), so a comma separates
                    // arguments: "max(1, 2)" has two, "max((1, 2))" has one. An empty list and a
                    // comma before the closing parenthesis are both accepted, so "max(1,)" is the
                    // same as "max(1)".
                    call.children.push_back(assignment());
                    if (!isPunctuator(")"))
                        expect(",");
                }
                node = add(std::move(call));
            } else {
                return node;
            }
        }
    }

    int primary()
    {
        Depth depth(m_depth, frameLimit);
        const EvaluatorToken& token = current();
        if (token.kind == EvaluatorToken::Kind::Number) {
            ++m_position;
            return add(Node { Node::Kind::Number, token.number, {}, {} });
        }
        if (token.kind == EvaluatorToken::Kind::Identifier) {
            ++m_position;
            return add(Node { Node::Kind::Identifier, 0, token.text, {} });
        }
        if (accept("(")) {
            Depth nesting(m_nesting, QKArithmeticStringEvaluator::maximumNesting);
            const int inner = expression();
            expect(")");
            // Parentheses leave no node of their own; the grouping is in the shape of the tree.
            return inner;
        }
        throw EvaluationFailure {};
    }

    std::vector<EvaluatorToken> m_tokens;
    size_t m_position = 0;
    std::vector<Node>& m_nodes;
    int m_depth = 0; // parse frames
    int m_nesting = 0; // open parentheses and signs
};

// The script language's arithmetic where it differs from C's.
double power(double base, double exponent)
{
    // std::pow answers 1 for 1**NaN and for 1 or -1 raised to an infinity, where the script
    // language has NaN. An exponent of zero still gives 1 for every base, NaN included.
    if (std::isnan(exponent) || (std::fabs(base) == 1 && std::isinf(exponent)))
        return NaN;
    return std::pow(base, exponent);
}

double roundHalfUp(double x)
{
    if (!std::isfinite(x) || x == 0)
        return x;
    // Values from -0.5 up to zero round to minus zero, which keeps the sign as the script language
    // does.
    if (x < 0 && x >= -0.5)
        return -0.0;
    // Halves go up: 2.5 gives 3, and -2.5 has the floor -3 and a distance of 0.5, so it gives -2.
    // Comparing the distance avoids floor(x + 0.5), whose addition can itself round up:
    // 0.49999999999999994 would become 1.
    const double floor = std::floor(x);
    return x - floor >= 0.5 ? floor + 1 : floor;
}

double signOf(double x)
{
    if (std::isnan(x) || x == 0)
        return x;
    return x < 0 ? -1 : 1;
}

double argument(const std::vector<Value>& arguments, size_t i)
{
    // A missing argument counts as NaN, so "sqrt()" gives NaN and is no error. Surplus arguments
    // are evaluated but not looked at, except by max, min and hypot, which use all of theirs.
    return i < arguments.size() ? arguments[i].toNumber() : NaN;
}

double callFunction(Function function, const std::vector<Value>& args)
{
    const double x = argument(args, 0);
    switch (function) {
    case Function::Abs:
        return std::fabs(x);
    case Function::Acos:
        return std::acos(x);
    case Function::Acosh:
        return std::acosh(x);
    case Function::Asin:
        return std::asin(x);
    case Function::Asinh:
        return std::asinh(x);
    case Function::Atan:
        return std::atan(x);
    case Function::Atan2:
        return std::atan2(x, argument(args, 1));
    case Function::Cbrt:
        return std::cbrt(x);
    case Function::Ceil:
        return std::ceil(x);
    case Function::Cos:
        return std::cos(x);
    case Function::Cosh:
        return std::cosh(x);
    case Function::Exp:
        return std::exp(x);
    case Function::Floor:
        return std::floor(x);
    case Function::Log:
        return std::log(x);
    case Function::Log10:
        return std::log10(x);
    case Function::Log2:
        return std::log2(x);
    case Function::Pow:
        return power(x, argument(args, 1));
    case Function::Random:
        return QRandomGenerator::global()->generateDouble();
    case Function::Round:
        return roundHalfUp(x);
    case Function::Sign:
        return signOf(x);
    case Function::Sin:
        return std::sin(x);
    case Function::Sinh:
        return std::sinh(x);
    case Function::Sqrt:
        return std::sqrt(x);
    case Function::Tan:
        return std::tan(x);
    case Function::Tanh:
        return std::tanh(x);
    case Function::Trunc:
        return std::trunc(x);
    case Function::Max:
    case Function::Min: {
        const bool isMax = function == Function::Max;
        // Starting from the opposite infinity lets the first argument win and settles the empty
        // call: "max()" is -Infinity and "min()" is Infinity. A single NaN argument makes the
        // result NaN.
        double result = isMax ? -Infinity : Infinity;
        for (const Value& value : args) {
            const double v = value.toNumber();
            if (std::isnan(v))
                return NaN;
            // +0 is larger than -0 here, as in the script language.
            if (isMax ? (v > result || (v == 0 && result == 0 && !std::signbit(v)))
                      : (v < result || (v == 0 && result == 0 && std::signbit(v))))
                result = v;
        }
        return result;
    }
    case Function::Hypot: {
        // Folds the arguments in pairs from 0: for 3 and 4 the sum goes 0, 3, 5. No arguments give
        // 0.
        double sum = 0;
        for (const Value& value : args)
            sum = std::hypot(sum, value.toNumber());
        return sum;
    }
    }
    return NaN;
}

// The texts for anything but a number are such that numberFromResultString() refuses them, which
// is how a reader of results tells a number from the rest.
QString textOf(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Number:
        return QKArithmeticStringEvaluator::stringFromNumber(value.number);
    case Value::Kind::MathObject:
        return QStringLiteral("[object Math]");
    case Value::Kind::Function:
        return QStringLiteral("function %1() {\n    [native code]\n}").arg(value.functionName);
    case Value::Kind::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

int32_t toInt32(double x)
{
    if (!std::isfinite(x))
        return 0;
    const double truncated = std::trunc(x);
    // Wraps modulo 2^32 in doubles first, because casting an out-of-range double to an integer is
    // undefined in C++. 4294967297 gives 1, 3000000000 gives -1294967296, and -1 becomes
    // 4294967295 and then -1 again. NaN and the infinities have given 0 above.
    const double modulo = std::fmod(truncated, 4294967296.0);
    const double positive = modulo < 0 ? modulo + 4294967296.0 : modulo;
    return int32_t(uint32_t(positive));
}

bool isLetterChar(QChar c)
{
    return QKNSCharacterSetAdditions::letterCharacterSet().characterIsMember(c);
}

// Lets the Math functions be typed without "Math." and in any case: "sqrt(16)" and "SQRT(16)" become
// "Math.sqrt(16)"; a name after "." (already qualified) or after a letter (the tail of a longer name) is only put in
// lower case.
QString rewrite(const QString& text)
{
    QString result = text;
    // Must come before the loop, which recognises a qualified name by the "." in front of it and
    // leaves the case of "Math" alone; lookUp() knows that one spelling only.
    result.replace(QStringLiteral("math."), QStringLiteral("Math."), Qt::CaseInsensitive);
    for (const char* name : unqualifiedNames) {
        const QLatin1String lower(name);
        qsizetype from = 0;
        while (true) {
            const qsizetype at = result.indexOf(lower, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            result.replace(at, lower.size(), lower);
            from = at + lower.size();
            if (at > 0 && (result.at(at - 1) == QLatin1Char('.') || isLetterChar(result.at(at - 1))))
                continue;
            // The insertion shifts the rest by five characters, so the search position moves along
            // and does not find the same name again. "SINH(1)" becomes "Math.sinH(1)" in the pass
            // for sin; the later pass for sinh finds the "." before it and only lowers the H.
            result.insert(at, QLatin1String("Math."));
            from += 5;
        }
    }
    return result;
}

} // namespace

// What one evaluator remembers, and the walk over the tree that uses it. After "a = 5", a later "a
// * 2" on the same evaluator gives 10. State does no locking; its callers hold the mutex.
struct QKArithmeticStringEvaluator::State {
    QHash<QString, Value> variables;

    Value lookUp(const QString& name) const
    {
        if (name == QLatin1String("Math"))
            return Value { Value::Kind::MathObject, 0, {} };
        if (name == QLatin1String("NaN"))
            return Value::ofNumber(NaN);
        if (name == QLatin1String("Infinity"))
            return Value::ofNumber(Infinity);
        if (name == QLatin1String("undefined"))
            return Value {};
        const auto found = variables.constFind(name);
        // An unknown name is a failure, unlike the name undefined, which is a value: "foo + 1"
        // stops the evaluation, "undefined + 1" gives NaN.
        if (found == variables.constEnd())
            throw EvaluationFailure {};
        return *found;
    }

    // These are the four names lookUp() answers before it looks at the variables, so a stored
    // value under one of them could not be read back. Keep the two in step.
    static bool isReadOnly(const QString& name)
    {
        return name == QLatin1String("Math") || name == QLatin1String("NaN") || name == QLatin1String("Infinity")
            || name == QLatin1String("undefined");
    }

    static double arithmetic(const QString& op, double a, double b)
    {
        if (op == QLatin1String("+"))
            return a + b;
        if (op == QLatin1String("-"))
            return a - b;
        if (op == QLatin1String("*"))
            return a * b;
        if (op == QLatin1String("/"))
            return a / b;
        // The remainder takes the sign of the left operand, as in the script language: -7 % 3 is
        // -1. Dividing by zero is no failure either; 1/0 is Infinity.
        if (op == QLatin1String("%"))
            return std::fmod(a, b);
        // The fall-through stands for "**", the one operator of the parser not tested above; an
        // operator added to the parser needs its own test before this line.
        return power(a, b);
    }

    // Walks the tree depth first. A long sum leans to the left, so the recursion goes about as
    // deep as there are operators in the chain; the parser's limits do not count these, the length
    // limit on the text does.
    Value evaluate(const std::vector<Node>& nodes, int index)
    {
        const Node& node = nodes[size_t(index)];
        switch (node.kind) {
        case Node::Kind::Number:
            return Value::ofNumber(node.number);
        case Node::Kind::Identifier:
            return lookUp(node.name);
        case Node::Kind::Member: {
            const Value object = evaluate(nodes, node.children[0]);
            // Three outcomes for a member: on undefined it fails, on a number or a function it
            // gives undefined, and on Math an unknown name gives undefined too. So "Math.foo" has
            // a value, while "Math.foo(2)" fails in the Call case.
            if (object.kind == Value::Kind::Undefined)
                throw EvaluationFailure {};
            if (object.kind != Value::Kind::MathObject)
                return Value {};
            if (mathFunctions().contains(node.name))
                return Value { Value::Kind::Function, 0, node.name };
            const auto constant = mathConstants().constFind(node.name);
            return constant == mathConstants().constEnd() ? Value {} : Value::ofNumber(*constant);
        }
        case Node::Kind::Call: {
            const Value callee = evaluate(nodes, node.children[0]);
            if (callee.kind != Value::Kind::Function)
                throw EvaluationFailure {};
            std::vector<Value> arguments;
            for (size_t i = 1; i < node.children.size(); ++i)
                arguments.push_back(evaluate(nodes, node.children[i]));
            // QHash::value would quietly answer a default for a missing key, but a Function value
            // is made only in the Member case, after its name was found in this same table.
            return Value::ofNumber(callFunction(mathFunctions().value(callee.functionName), arguments));
        }
        case Node::Kind::Negate:
            return Value::ofNumber(-evaluate(nodes, node.children[0]).toNumber());
        case Node::Kind::Plus:
            return Value::ofNumber(evaluate(nodes, node.children[0]).toNumber());
        case Node::Kind::Binary: {
            // Two statements fix the order from left to right, which C++ does not do for the
            // arguments of one call. It matters because an operand may assign: "(a = 2) * a" is 4.
            const double a = evaluate(nodes, node.children[0]).toNumber();
            const double b = evaluate(nodes, node.children[1]).toNumber();
            return Value::ofNumber(arithmetic(node.name, a, b));
        }
        case Node::Kind::Comma:
            evaluate(nodes, node.children[0]);
            return evaluate(nodes, node.children[1]);
        case Node::Kind::Assign: {
            const QString& name = nodes[size_t(node.children[1])].name;
            Value value;
            if (node.name == QLatin1String("=")) {
                value = evaluate(nodes, node.children[0]);
            } else {
                // The old value is read before the operand is evaluated. With a at 1, "a += (a =
                // 5)" gives 1 + 5 = 6. An unknown name fails here, so a compound operator cannot
                // create a variable, whereas "=" can.
                const double old = lookUp(name).toNumber();
                const double operand = evaluate(nodes, node.children[0]).toNumber();
                // Dropping the final "=" leaves the plain operator: "**=" becomes "**".
                value = Value::ofNumber(arithmetic(node.name.chopped(1), old, operand));
            }
            // Assigning to a built-in name is no error: "NaN = 5" answers 5 and NaN stays as it
            // was.
            if (!isReadOnly(name))
                variables.insert(name, value);
            return value;
        }
        }
        return Value {};
    }

    // Evaluates a whole text; a failure anywhere gives the undefined value.
    // `text` has passed the length check before any rewriting; the rewriting adds at most "Math." to each name of
    // three or more letters, so the rewritten text stays within three times the limit.
    std::optional<Value> run(const QString& text, const NumberMarks& marks = {})
    {
        if (text.size() > 3 * maximumLength)
            return std::nullopt;
        try {
            std::vector<Node> nodes;
            Parser parser(Lexer(text, marks).tokens(), nodes);
            const int root = parser.program();
            // Failures from here on come after parsing, and assignments already carried out stay:
            // "a = 3, foo" fails on foo but leaves a at 3.
            return evaluate(nodes, root);
        } catch (const EvaluationFailure&) {
            return std::nullopt;
        }
    }
};

QKArithmeticStringEvaluator::QKArithmeticStringEvaluator()
    : m_state(std::make_unique<State>())
{
}

QKArithmeticStringEvaluator::~QKArithmeticStringEvaluator() = default;

QKArithmeticStringEvaluator& QKArithmeticStringEvaluator::sharedEvaluator()
{
    // Never deleted, so the evaluator stays usable while other static objects are destroyed at
    // exit. Callers of the shared evaluator also share its variables.
    static QKArithmeticStringEvaluator* shared = new QKArithmeticStringEvaluator;
    return *shared;
}

QString QKArithmeticStringEvaluator::evaluateArithmeticStringAsString(const QString& text, QChar decimalMark)
{
    NumberMarks marks;
    marks.decimal = decimalMark;
    return evaluateArithmeticStringAsString(text, marks);
}

QString QKArithmeticStringEvaluator::evaluateArithmeticStringAsString(const QString& text, const NumberMarks& marks)
{
    if (text.isEmpty())
        return QString();
    if (text.size() > maximumLength)
        return QStringLiteral("undefined");
    QString rewritten = rewrite(text);
    // One leading "=" is dropped, as in a spreadsheet cell: "=2+3" gives "5" and "=" alone gives
    // "0". With "==2" the second one stays and the result is "undefined".
    if (rewritten.startsWith(QLatin1Char('='))) {
        if (rewritten.size() == 1)
            return QStringLiteral("0");
        rewritten.remove(0, 1);
    }
    NumberMarks read = marks;
    // Every decimal mark other than "," is read as ".", so the lexer has just two cases to deal
    // with.
    if (read.decimal != QLatin1Char(','))
        read.decimal = QLatin1Char('.');
    // Held over the whole run, because an evaluation both reads and changes the variables.
    std::lock_guard lock(m_mutex);
    const std::optional<Value> value = m_state->run(rewritten, read);
    return value ? textOf(*value) : QStringLiteral("undefined");
}

int32_t QKArithmeticStringEvaluator::evaluateArithmeticStringAsInteger(const QString& text)
{
    // Whatever has no finite value gives 0 here, a failed expression included. The lock is taken
    // inside the double form.
    const double value = evaluateArithmeticStringAsDouble(text);
    return toInt32(value);
}

double QKArithmeticStringEvaluator::evaluateArithmeticStringAsDouble(const QString& text)
{
    // Unlike the text form this does not rewrite names: "Math.sqrt(4)" works, a bare "sqrt(4)" is
    // an unknown name and gives NaN. An empty text and a lone "=" give 0.
    const QString expression = text.startsWith(QLatin1Char('=')) ? text.mid(1) : text;
    if (expression.isEmpty())
        return 0.0;
    if (expression.size() > maximumLength)
        return NaN;
    std::lock_guard lock(m_mutex);
    const std::optional<Value> value = m_state->run(expression);
    return value ? value->toNumber() : NaN;
}

QString QKArithmeticStringEvaluator::stringFromNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    // Catches minus zero as well, which compares equal to 0 and would otherwise be written with a
    // sign by to_chars.
    if (value == 0)
        return QStringLiteral("0");
    if (value < 0)
        return QLatin1Char('-') + stringFromNumber(-value);
    if (std::isinf(value))
        return QStringLiteral("Infinity");
    // The shortest digits that read back as the same double, and where the decimal point goes.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int k = int(digits.size());
    // n is how many digits stand before the decimal point, k how many there are. 1234.5 is written
    // as "1.2345e+03", so the digits are "12345", k is 5 and n is 3 + 1 = 4.
    const int n = std::stoi(scientific.substr(e + 1)) + 1;
    std::string text;
    // The layouts in turn: 1500 has the digits "15" and n = 4, so two zeros are added; 1234.5 is
    // split after its fourth digit; 0.00015 has n = -3 and gets three zeros after "0."; the rest,
    // such as 1e+21 with n = 22 or 1.5e-7 with n = -6, take an exponent.
    if (k <= n && n <= 21) {
        text = digits + std::string(size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        text = digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        text = "0." + std::string(size_t(-n), '0') + digits;
    } else {
        const int exponent = n - 1;
        text = digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : std::string()) + "e" + (exponent < 0 ? "-" : "+")
            + std::to_string(std::abs(exponent));
    }
    return QString::fromLatin1(text);
}

std::optional<double> QKArithmeticStringEvaluator::numberFromResultString(const QString& text)
{
    QString body = text;
    bool negative = false;
    // The sign is taken off first so that the digit test below sees the number itself; a second
    // sign, as in "--5", is then refused.
    if (body.startsWith(QLatin1Char('-'))) {
        negative = true;
        body.remove(0, 1);
    }
    if (body == QLatin1String("Infinity"))
        return negative ? -Infinity : Infinity;
    if (body == QLatin1String("NaN"))
        return NaN;
    // from_chars would also accept words such as "inf" and "nan" and a leading point. Asking for a
    // digit first keeps to what stringFromNumber() writes, and the length cap turns away overlong
    // texts before they are converted.
    if (body.isEmpty() || body.size() > 400 || !isDigitChar(body.at(0)))
        return std::nullopt;
    const QByteArray ascii = body.toLatin1();
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    // The whole text has to be used up: "12abc" parses as 12 but stops early and is refused. A
    // number out of the range of a double, such as "1e999", is refused as well.
    if (error != std::errc() || end != ascii.constData() + ascii.size())
        return std::nullopt;
    return negative ? -value : value;
}
