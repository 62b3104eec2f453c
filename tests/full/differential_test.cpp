// C functions run twice on the same inputs: compiled here, and converted by
// ConvertFull into E that the evaluator runs. Their results, and what they
// wrote into arrays and through pointers, must agree. This is what catches a
// subscript off by one, a quotient rounded the wrong way or a loop that runs
// once too often; every line of the E text must also parse as E.
//
// A case waiting for a fix of the translation names its entry in the findings
// file in `pending` and is skipped; C2E_FULL_PENDING=1 runs those too.
// C2E_FULL_DUMP=DIR writes each E text to DIR/<file>.e for a look.
#include <gtest/gtest.h>

#include <math.h>  // isnan, fmin, ... in the global namespace, as the C functions call them

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/full/full.h"
#include "tests/e_eval/e_interpreter.h"
#include "tests/e_eval/e_parser.h"
#include "tests/engine/read_file.h"

// Each file in its own namespace, so that helpers of two files may share names.
namespace c_gcd {
#include "functions/gcd.c"
}
namespace c_definitions {
#include "functions/definitions.c"
}
namespace c_integer_division {
#include "functions/integer_division.c"
}
namespace c_array_stats {
#include "functions/array_stats.c"
}
namespace c_matrix {
#include "functions/matrix.c"
}
namespace c_switch_classify {
#include "functions/switch_classify.c"
}
namespace c_do_while {
#include "functions/do_while.c"
}
namespace c_break_continue {
#include "functions/break_continue.c"
}
namespace c_static_counter {
#include "functions/static_counter.c"
}
namespace c_ternary {
#include "functions/ternary.c"
}
namespace c_math_calls {
#include "functions/math_calls.c"
}
namespace c_scalar_types {
#include "functions/scalar_types.c"
}
namespace c_out_params {
#include "functions/out_params.c"
}
namespace c_bubble_sort {
#include "functions/bubble_sort.c"
}
namespace c_horner {
#include "functions/horner.c"
}
namespace c_bits {
#include "functions/bits.c"
}
namespace c_float_to_int {
#include "functions/float_to_int.c"
}
namespace c_helpers {
#include "functions/helpers.c"
}
namespace c_gather {
#include "functions/gather.c"
}
namespace c_counting_loops {
#include "functions/counting_loops.c"
}
namespace c_is_prime {
#include "functions/is_prime.c"
}
namespace c_short_circuit {
#include "functions/short_circuit.c"
}
namespace c_compound_ops {
#include "functions/compound_ops.c"
}
namespace c_ring_buffer {
#include "functions/ring_buffer.c"
}
namespace c_switch_in_loop {
#include "functions/switch_in_loop.c"
}
namespace c_compaction {
#include "functions/compaction.c"
}
namespace c_continue_general_for {
#include "functions/continue_general_for.c"
}
namespace c_flat_matrix {
#include "functions/flat_matrix.c"
}
namespace c_checksum {
#include "functions/checksum.c"
}
namespace c_checksum16 {
#include "functions/checksum16.c"
}
namespace c_collatz {
#include "functions/collatz.c"
}
namespace c_quadratic {
#include "functions/quadratic.c"
}
namespace c_lookup_table {
#include "functions/lookup_table.c"
}
namespace c_char_digits {
#include "functions/char_digits.c"
}
namespace c_pascal {
#include "functions/pascal.c"
}
namespace c_unsigned_hash {
#include "functions/unsigned_hash.c"
}
namespace c_reverse {
#include "functions/reverse.c"
}
namespace c_shrinking_bound {
#include "functions/shrinking_bound.c"
}
namespace c_promotions {
#include "functions/promotions.c"
}
namespace c_comparisons_as_numbers {
#include "functions/comparisons_as_numbers.c"
}
namespace c_post_decrement {
#include "functions/post_decrement.c"
}
namespace c_inner_effects {
#include "functions/inner_effects.c"
}
namespace c_array_helpers {
#include "functions/array_helpers.c"
}
namespace c_shadowing {
#include "functions/shadowing.c"
}
namespace c_constants {
#include "functions/constants.c"
}
namespace c_block_statics {
#include "functions/block_statics.c"
}
namespace c_unsigned_widening {
#include "functions/unsigned_widening.c"
}
namespace c_switch_values {
#include "functions/switch_values.c"
}
namespace c_pointers {
#include "functions/pointers.c"
}

namespace c_library_calls {
#include "functions/library_calls.c"
}
namespace c_initialisers {
#include "functions/initialisers.c"
}
namespace c_bodies {
#include "functions/bodies.c"
}
namespace c_macros {
#include "functions/macros.c"
}
// Compound literals are C's; g++ takes them as an extension.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
// Members a literal leaves out are zero, which is what these functions test.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
namespace c_literals {
#include "functions/literals.c"
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace c2e {
namespace {

using e_eval::Argument;
using e_eval::Type;
using e_eval::Value;
using Args = std::vector<Argument>;

// Wraps the number as an Int scalar argument. The C side reads it back through Int, which narrows
// it to int, so every scalar built here is meant to fit in 32 bits.
Argument I(std::int64_t v) { return Argument::Scalar(Value::Int(v)); }
// Only widen_to_long reads a Long argument, and it takes cells[0].i directly so that all 64 bits
// reach the C function, e.g. 5000000000 unchanged.
Argument L(std::int64_t v) { return Argument::Scalar(Value::Long(v)); }
// A double scalar, read back on the C side with Dbl.
Argument D(double v) { return Argument::Scalar(Value::Double(v)); }
// A float scalar; on the C side Flt reads it back from the cell's d member and narrows it to float
// again.
Argument F(float v) { return Argument::Scalar(Value::Float(v)); }
// A one-dimensional int array whose only dimension is the vector's length, e.g. Ints({3, 0, 2})
// has dimensions {3} and three Int cells.
Argument Ints(std::vector<std::int64_t> v) {
  std::vector<Value> cells;
  for (auto x : v) cells.push_back(Value::Int(x));
  return Argument::Array(Type::kInt, {v.size()}, cells);
}
// With dims left empty the array is one-dimensional with v.size() cells. The matrix cases pass {3,
// 3} and keep the nine cells in row order, which is how Buffer::rows later views them as three
// rows.
Argument Doubles(std::vector<double> v, std::vector<std::size_t> dims = {}) {
  std::vector<Value> cells;
  for (auto x : v) cells.push_back(Value::Double(x));
  return Argument::Array(Type::kDouble, dims.empty() ? std::vector<std::size_t>{v.size()} : dims, cells);
}
// Each cell starts as a zero of kByte and then has its integer overwritten, so the numbers are
// stored exactly as given, e.g. 255 stays 255.
Argument Bytes(std::vector<std::int64_t> v) {
  std::vector<Value> cells;
  for (auto x : v) {
    cells.push_back(Value::Zero(Type::kByte));
    cells.back().i = x;
  }
  return Argument::Array(Type::kByte, {v.size()}, cells);
}
// A one-dimensional float array with one Float cell per element, in the given order.
Argument Floats(std::vector<float> v) {
  std::vector<Value> cells;
  for (auto x : v) cells.push_back(Value::Float(x));
  return Argument::Array(Type::kFloat, {v.size()}, cells);
}

// Reads the integer of argument k's first cell and narrows it to int. Neither the index nor the
// cell count is checked, so argument k must exist and hold at least one cell.
int Int(const Args& a, std::size_t k) { return static_cast<int>(a[k].slot.cells[0].i); }
// Reads the d member without looking at the cell's type, so it is used only on arguments built
// with D.
double Dbl(const Args& a, std::size_t k) { return a[k].slot.cells[0].d; }
// The float counterpart of Dbl: the cell's double is narrowed to float for C's float parameters.
float Flt(const Args& a, std::size_t k) { return static_cast<float>(a[k].slot.cells[0].d); }

// The cells of an array argument as C sees them, written back when done.
template <typename T>
class Buffer {
 public:
  // Copies every cell into data_, taking i for integer cells and d for the others, and converts it
  // to T. A Bytes cell of 255 becomes an unsigned char 255, and a Doubles cell becomes a double.
  explicit Buffer(Argument& arg) : arg_(arg) {
    for (const Value& v : arg.slot.cells) data_.push_back(v.IsInteger() ? static_cast<T>(v.i) : static_cast<T>(v.d));
  }
  // Writes data_ back into the same cells, each into the member it came from, so whatever the C
  // function wrote through get or rows becomes the argument's contents. Buffers are locals of the
  // run_c lambdas, so this runs as the lambda returns, before Compare looks at the C arguments.
  ~Buffer() {
    for (std::size_t k = 0; k < data_.size(); ++k) {
      Value& v = arg_.slot.cells[k];
      if (v.IsInteger()) v.i = static_cast<std::int64_t>(data_[k]);
      else v.d = static_cast<double>(data_[k]);
    }
  }
  // A copy would write back a second time, and whichever destructor ran last would decide the
  // argument's final cells.
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  // The pointer stays valid as long as the Buffer lives, because data_ never grows after
  // construction. The C function may touch only the data_.size() cells the argument supplied.
  T* get() { return data_.data(); }
  // A 3x3 matrix, as the C functions take it.
  T (*rows())[3] { return reinterpret_cast<T (*)[3]>(data_.data()); }

 private:
  // A reference into the Args of the lambda's caller. The argument must outlive the Buffer so that
  // the destructor writes into live cells.
  Argument& arg_;
  // One element per cell, in the order of the argument's cells.
  std::vector<T> data_;
};

// Puts an out-parameter's new value back into the argument's first cell after the C call, where
// Compare sets it against E's argument.
void SetInt(Args& a, std::size_t k, int v) { a[k].slot.cells[0].i = v; }
// The double counterpart of SetInt, used for the range and root out-parameters.
void SetDbl(Args& a, std::size_t k, double v) { a[k].slot.cells[0].d = v; }

// Numbers of C structs, spread member by member as the interpreter spreads
// a variable of a data type (see Argument::Structure).
void Put(std::vector<Value>& out, const c_bodies::Vec2& v) {
  // A Vec2 becomes two doubles, x then y.
  out.push_back(Value::Double(v.x));
  out.push_back(Value::Double(v.y));
}
// A Body becomes six numbers in this order: pos.x, pos.y, vel.x, vel.y, mass, kind. TakeBody reads
// them back in the same order, so the two functions must change together.
void Put(std::vector<Value>& out, const c_bodies::Body& b) {
  Put(out, b.pos);
  Put(out, b.vel);
  out.push_back(Value::Double(b.mass));
  out.push_back(Value::Int(b.kind));
}
// Reads two numbers starting at k and leaves k two further on. Because at checks the index, cells
// that run out throw std::out_of_range rather than reading past the end.
c_bodies::Vec2 TakeVec2(const std::vector<Value>& n, std::size_t& k) {
  c_bodies::Vec2 v;
  v.x = n.at(k++).AsDouble();
  v.y = n.at(k++).AsDouble();
  return v;
}
// Reads the six numbers that Put wrote, in Put's order. kind comes from the integer member and is
// narrowed to int, and k ends six further on.
c_bodies::Body TakeBody(const std::vector<Value>& n, std::size_t& k) {
  c_bodies::Body b;
  b.pos = TakeVec2(n, k);
  b.vel = TakeVec2(n, k);
  b.mass = n.at(k++).AsDouble();
  b.kind = static_cast<int>(n.at(k++).i);
  return b;
}
// A single Vec2 passed as a structure argument named "Vec2", with its two numbers.
Argument Vec2Arg(double x, double y) {
  std::vector<Value> n;
  Put(n, c_bodies::Vec2{x, y});
  return Argument::Structure("Vec2", n);
}
// A single Body passed as a structure argument named "Body", with its six numbers.
Argument BodyArg(const c_bodies::Body& b) {
  std::vector<Value> n;
  Put(n, b);
  return Argument::Structure("Body", n);
}
// An array of bodies: the count and every body's six numbers, laid end to end, so two bodies give
// twelve numbers.
Argument BodiesArg(std::vector<c_bodies::Body> bodies) {
  std::vector<Value> n;
  for (const c_bodies::Body& b : bodies) Put(n, b);
  return Argument::Structures("Body", bodies.size(), n);
}
// Lays the structs end to end through Put. The bodies lambdas use it to replace an argument's
// cells with what the C call left in the structs.
template <typename T>
std::vector<Value> Numbers(const T* items, std::size_t count) {
  std::vector<Value> n;
  for (std::size_t k = 0; k < count; ++k) Put(n, items[k]);
  return n;
}
// Each number starts as a zero of the given type, and that zero's IsInteger decides whether i or d
// receives the element. For example, the table with kInt gives five integer cells.
template <typename T>
std::vector<Value> Numbers(const T* items, std::size_t count, Type type) {
  std::vector<Value> n;
  for (std::size_t k = 0; k < count; ++k) {
    n.push_back(Value::Zero(type));
    if (n.back().IsInteger()) n.back().i = static_cast<std::int64_t>(items[k]);
    else n.back().d = static_cast<double>(items[k]);
  }
  return n;
}

// A file's globals as numbers, and how to give them their initial values
// again: each case starts from a fresh program, in C as in E, and after each
// call every global must agree.
using Globals = std::vector<std::pair<std::string, std::vector<Value>>>;
// reset puts the C globals back to their starting values. globals reads their current values as
// named lists of numbers, which Compare checks against e.GlobalNumbers of the same name.
struct FileState {
  std::function<void()> reset;
  std::function<Globals()> globals;
};

// Files without an entry get nullptr. For those, Compare neither resets anything nor compares
// globals.
const FileState* StateOf(std::string_view file) {
  // Built once, on the first call, and shared by every case after that.
  static const std::vector<std::pair<std::string_view, FileState>> states = {
      {"bodies.c",
       {[] {
          // Every world entry is value-initialised. The scalars are given the values the E side is
          // expected to start from after 初始化全局变量, so these numbers have to match the initialisers
          // in bodies.c.
          for (c_bodies::Body& b : c_bodies::world) b = c_bodies::Body{};
          c_bodies::body_count = 0;
          c_bodies::total_mass = 1.5;
          c_bodies::steps_taken = 0;
        },
        [] {
          // world is compared over all MAX_BODIES entries, six numbers each, not only the first
          // body_count of them. Entries that no call touches must therefore agree as well.
          return Globals{{"steps_taken", {Value::Int(c_bodies::steps_taken)}},
                         {"world", Numbers(c_bodies::world, MAX_BODIES)},
                         {"body_count", {Value::Int(c_bodies::body_count)}},
                         {"total_mass", {Value::Double(c_bodies::total_mass)}}};
        }}},
      {"definitions.c",
       {[] {
          // Built arrays cannot be assigned, so the starting contents are copied in from local
          // constants.
          const int table[5] = {3, 1, 4, 1, 5};
          std::copy(table, table + 5, c_definitions::table);
          // The two-dimensional weights array is filled through its first element, row after row,
          // with six doubles.
          const double weights[6] = {0.5, 1.5, 0, 2, -1, 0.25};
          std::copy(weights, weights + 6, &c_definitions::weights[0][0]);
          c_definitions::calls = 0;
        },
        [] {
          // The same flattening as in reset: five Int cells for table and six Double cells for
          // weights, in row order.
          return Globals{{"table", Numbers(c_definitions::table, 5, Type::kInt)},
                         {"weights", Numbers(&c_definitions::weights[0][0], 6, Type::kDouble)},
                         {"calls", {Value::Int(c_definitions::calls)}}};
        }}},
  };
  // Matches the name exactly against Case::file, e.g. "bodies.c", and returns the first entry that
  // matches.
  for (const auto& [name, state] : states) {
    if (name == file) return &state;
  }
  return nullptr;
}

struct Case {
  std::string_view file;      // under functions/
  std::string_view function;  // the entry point; other functions of the file are its helpers
  // Calls the C function on numbers taken from the Args and writes any changed arrays or
  // out-parameters back into the same Args. It returns the result as a Value, or a kNone Value for
  // a void function.
  std::function<Value(Args&)> run_c;
  // Every input runs in order, on one interpreter and on one C program state, so statics and
  // globals carry over from one input to the next.
  std::vector<Args> inputs;
  // For example, at 1e-9 two results near 1000 may differ by up to 1e-6, and two results at or
  // below 1 in size by up to 1e-9.
  double tolerance = 1e-9;     // relative, for 小数型 and 双精度小数型
  std::string_view pending{};  // the findings-file entry this case waits for
};

// gtest names a failing case by this instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.file << ": " << c.function; }

// Cases waiting for a fix of the translation, with the entry of the findings
// file they wait for.
const std::vector<std::pair<std::string_view, std::string_view>> kPending = {};

// Matches by function name only, so a pending entry marks every case of that name, whatever its
// file. When several entries name the same function, the last one gives the reason.
std::vector<Case> WithPending(std::vector<Case> cases) {
  for (Case& c : cases) {
    for (const auto& [function, reason] : kPending) {
      if (c.function == function) c.pending = reason;
    }
  }
  return cases;
}

// The library functions' grids: the edges (zeros of both signs, ±1, halves,
// the ends of the range, infinities, NaN) and ordinary values between.
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN, which Agree accepts only against NaN.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Thirty-five values. They include one just below 0.5, sizes past float's range, values far
// outside int's range, both infinities and NaN.
const std::vector<double> kGrid = {0.0, -0.0, 1, -1, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5,
                                   0.49999999999999994, 3.7, -3.7, 0.1, 7, 1000, 1e22, 0.001,
                                   1e-300, -1e-300, 123456.789, -98765.4321, 2e9, -2e9, 19.5,
                                   21, -25, 709.5, 710, -710, 1e300, -1e300, kInf, -kInf, kNan};
// Thirteen values, so each selector sees 169 ordered pairs before the skips in TwoArgumentGrid.
const std::vector<double> kPairGrid = {0.0, -0.0, 1, -1, 0.5, -2.5, 3, 1e-300,
                                       1e300, -1e300, kInf, -kInf, kNan};

// math1's cases 0, 1 and 3 are 取整 and 绝对取整, whose result is 整数型:
// values beyond it have no E result (C's cast of one to int has none either).
std::vector<Args> OneArgumentGrid(bool single) {
  // Selectors 0 to 12, each tried against every kGrid value: at most 13 × 35 inputs before the
  // skips.
  std::vector<Args> inputs;
  for (int which = 0; which <= 12; ++which) {
    for (const double x : kGrid) {
      // The comparison is false for NaN and for infinities, so the negated test drops them along
      // with any size of 2.1e9 or more. For example, 2e9 stays and 1e22 goes.
      if ((which <= 1 || which == 3) && !(std::fabs(x) < 2.1e9)) continue;
      // For the float forms, finite values above 3e38 are dropped, because they do not fit in a
      // float. Infinities and NaN stay, e.g. kInf is kept and 1e300 is dropped.
      if (single && std::fabs(x) > 3e38 && !std::isinf(x)) continue;
      // The selector goes first as an Int. The value follows as F or D, to suit the float or
      // double form of the function.
      inputs.push_back({I(which), single ? F(static_cast<float>(x)) : D(x)});
    }
  }
  return inputs;
}

// E cannot tell -0 from 0, so the cases whose C result rests on the sign of
// a zero are left out: atan2 (-0, x ≤ 0), atan2 (0, -0), copysign (x, -0),
// and copysign (x, NaN), whose sign C leaves open.
std::vector<Args> TwoArgumentGrid(bool single) {
  // Selectors 0 to 4, each tried against every ordered pair from kPairGrid.
  std::vector<Args> inputs;
  for (int which = 0; which <= 4; ++which) {
    for (double x : kPairGrid) {
      for (double y : kPairGrid) {
        // A pair is dropped when either member is finite but too large for a float.
        if (single && ((std::fabs(x) > 3e38 && !std::isinf(x)) || (std::fabs(y) > 3e38 && !std::isinf(y)))) {
          continue;
        }
        if (single) {  // 1e-300 is a zero in float
          // x and y are the loop's own copies, so the rounding lasts only for this pair. The sign
          // checks below see the rounded values, so a float 1e-300, now 0, counts as a zero.
          x = static_cast<float>(x);
          y = static_cast<float>(y);
        }
        // True only for -0, since -0 compares equal to 0 and signbit separates the two zeros.
        const bool negative_zero_y = y == 0 && std::signbit(y);
        // Selector 2 is the one dropped for atan2's zero cases. It skips a first argument of -0
        // unless the second is above zero, which also removes a NaN second argument, and it skips
        // any zero first argument paired with -0.
        if (which == 2 && ((x == 0 && std::signbit(x) && !(y > 0)) || (x == 0 && negative_zero_y))) continue;
        // Selector 4 is the copysign one: a second argument of -0 or NaN is dropped.
        if (which == 4 && (negative_zero_y || std::isnan(y))) continue;
        // The selector and both values, each value as F or D to suit the form.
        inputs.push_back({I(which), single ? F(static_cast<float>(x)) : D(x),
                          single ? F(static_cast<float>(y)) : D(y)});
      }
    }
  }
  return inputs;
}

// The matrices below are stored in row order, nine numbers each, and several matrix cases share
// them.
std::vector<Case> Cases() {
  const std::vector<double> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::vector<double> m1 = {1, 2, 3, -4, 5, -6, 7.5, 8, 9};
  const std::vector<double> m2 = {0.5, -1, 2, 3, 0, -2, 1, 1, 1};
  // Nine zeros, used as the output matrix so that the C and E writes start from the same contents.
  const std::vector<double> zeros(9, 0.0);
  return {
      {"gcd.c", "gcd", [](Args& a) { return Value::Int(c_gcd::gcd(Int(a, 0), Int(a, 1))); },
       {{I(12), I(18)}, {I(18), I(12)}, {I(-12), I(18)}, {I(7), I(0)}, {I(0), I(7)}, {I(17), I(5)},
        {I(-48), I(-36)}, {I(1), I(1)}}},
      {"integer_division.c", "divide_parts",
       [](Args& a) { return Value::Int(c_integer_division::divide_parts(Int(a, 0), Int(a, 1))); },
       {{I(7), I(2)}, {I(-7), I(2)}, {I(7), I(-2)}, {I(-7), I(-2)}, {I(0), I(5)}, {I(1000000), I(7)},
        {I(-1), I(3)}, {I(2147483647), I(100000000)}, {I(-2147483647), I(-100000000)}}},
      {"integer_division.c", "mid_of",
       [](Args& a) { return Value::Int(c_integer_division::mid_of(Int(a, 0), Int(a, 1))); },
       {{I(0), I(10)}, {I(-10), I(3)}, {I(5), I(5)}, {I(-7), I(-1)}, {I(-100), I(-3)}, {I(-9), I(8)}}},
      {"array_stats.c", "mean_and_range",
       [](Args& a) {
         Buffer<double> v(a[0]);
         // range starts from the argument's own value, so an out-parameter the function leaves
         // alone still agrees with E's. The input that starts it at 7 covers that case.
         double range = Dbl(a, 2);
         // The fourth input passes 3 for a five-element array, so the two cells the function does
         // not read must come back unchanged on both sides.
         const double r = c_array_stats::mean_and_range(v.get(), Int(a, 1), &range);
         SetDbl(a, 2, range);
         return Value::Double(r);
       },
       {{Doubles({1, 2, 3}), I(3), D(0)}, {Doubles({-1.5, 4, 2.25, -8}), I(4), D(0)},
        {Doubles({5}), I(1), D(7)}, {Doubles({3, 1, 2, 9, -1}), I(3), D(0)}}},
      {"matrix.c", "mat3_mul",
       [](Args& a) {
         // Each rows call views nine cells as three rows of three. out's Buffer writes the product
         // back on return. The third input starts out holding m1, so any cell the product does not
         // overwrite would show up.
         Buffer<double> x(a[0]), y(a[1]), out(a[2]);
         return Value::Double(c_matrix::mat3_mul(x.rows(), y.rows(), out.rows()));
       },
       {{Doubles(m1, {3, 3}), Doubles(m2, {3, 3}), Doubles(zeros, {3, 3})},
        {Doubles(identity, {3, 3}), Doubles(m1, {3, 3}), Doubles(zeros, {3, 3})},
        {Doubles(m2, {3, 3}), Doubles(m2, {3, 3}), Doubles(m1, {3, 3})}}},
      {"switch_classify.c", "days_in_month",
       [](Args& a) { return Value::Int(c_switch_classify::days_in_month(Int(a, 0), Int(a, 1))); },
       {{I(1), I(2023)}, {I(2), I(2024)}, {I(2), I(1900)}, {I(2), I(2000)}, {I(2), I(2023)}, {I(4), I(2023)},
        {I(12), I(2023)}, {I(11), I(2023)}, {I(13), I(2023)}, {I(0), I(2023)}, {I(-1), I(2023)}}},
      {"do_while.c", "count_digits", [](Args& a) { return Value::Int(c_do_while::count_digits(Int(a, 0))); },
       {{I(0)}, {I(7)}, {I(-7)}, {I(10)}, {I(99)}, {I(-100)}, {I(2147483647)}, {I(-2147483647 - 1)}}},
      {"break_continue.c", "sum_odd_until",
       [](Args& a) {
         // The Buffer writes the array back on return, so even a function that only reads its
         // array has its cells compared after the call.
         Buffer<int> v(a[0]);
         return Value::Int(c_break_continue::sum_odd_until(v.get(), Int(a, 1), Int(a, 2)));
       },
       {{Ints({1, 2, 3, 4, 5, 6, 7}), I(7), I(4)}, {Ints({-3, -5, 2, 9, 1}), I(5), I(8)},
        {Ints({2, 4}), I(2), I(0)}, {Ints({9, 1}), I(2), I(5)}, {Ints({1, 3, 5}), I(2), I(100)}}},
      // The inputs run in order on one interpreter, so the static locals carry over as in C.
      {"static_counter.c", "running_total",
       [](Args& a) { return Value::Int(c_static_counter::running_total(Int(a, 0))); },
       {{I(5)}, {I(-3)}, {I(0)}, {I(10)}, {I(-200)}}},
      {"ternary.c", "max3", [](Args& a) { return Value::Int(c_ternary::max3(Int(a, 0), Int(a, 1), Int(a, 2))); },
       {{I(1), I(2), I(3)}, {I(3), I(2), I(1)}, {I(2), I(3), I(1)}, {I(-1), I(-1), I(-1)}, {I(-5), I(0), I(-9)}}},
      {"ternary.c", "clamp",
       [](Args& a) { return Value::Double(c_ternary::clamp(Dbl(a, 0), Dbl(a, 1), Dbl(a, 2))); },
       {{D(0.5), D(0), D(1)}, {D(-1), D(0), D(1)}, {D(2), D(0), D(1)}, {D(-2.5), D(-3), D(-2)}}},
      {"ternary.c", "swapped_ratio",
       [](Args& a) { return Value::Double(c_ternary::swapped_ratio(Dbl(a, 0), Dbl(a, 1), Int(a, 2))); },
       {{D(3), D(4), I(0)}, {D(3), D(4), I(1)}, {D(-2), D(0.5), I(1)}, {D(-2), D(0.5), I(0)}, {D(1), D(-8), I(7)}}},
      {"math_calls.c", "vector_mix",
       [](Args& a) { return Value::Double(c_math_calls::vector_mix(Dbl(a, 0), Dbl(a, 1))); },
       {{D(3), D(4)}, {D(-3), D(4)}, {D(0.5), D(-2)}, {D(-10), D(-0.1)}, {D(0), D(0)}}},
      {"scalar_types.c", "mixed_types",
       [](Args& a) { return Value::Long(c_scalar_types::mixed_types(Int(a, 0))); },
       {{I(-5)}, {I(0)}, {I(3)}, {I(4)}, {I(40)}, {I(100)}}},
      {"out_params.c", "floor_divmod",
       [](Args& a) {
         // Both out-parameters start from the argument's cells. The input that starts them at 9
         // shows whether a path leaves either one unwritten.
         int q = Int(a, 2), r = Int(a, 3);
         c_out_params::floor_divmod(Int(a, 0), Int(a, 1), &q, &r);
         SetInt(a, 2, q);
         SetInt(a, 3, r);
         // A void function's result is a kNone Value, and Agree accepts kNone against kNone.
         return Value::Zero(Type::kNone);
       },
       {{I(7), I(2), I(0), I(0)}, {I(-7), I(2), I(0), I(0)}, {I(7), I(-2), I(0), I(0)},
        {I(-7), I(-2), I(0), I(0)}, {I(6), I(3), I(0), I(0)}, {I(-6), I(3), I(9), I(9)}, {I(0), I(-5), I(0), I(0)}}},
      {"bubble_sort.c", "bubble_sort",
       [](Args& a) {
         // The fifth input sorts only the first 2 of 4 elements, so the last two must keep their
         // places on both sides.
         Buffer<int> v(a[0]);
         c_bubble_sort::bubble_sort(v.get(), Int(a, 1));
         return Value::Zero(Type::kNone);
       },
       {{Ints({5, 1, 4, 2, 8}), I(5)}, {Ints({1, 2, 3}), I(3)}, {Ints({3, -1, -1, 0}), I(4)}, {Ints({42}), I(1)},
        {Ints({9, 8, 7, 6}), I(2)}}},
      {"horner.c", "horner",
       [](Args& a) {
         // C computes in float here. The case's tolerance of 1e-5 allows for E's wider arithmetic.
         Buffer<float> c(a[0]);
         return Value::Float(c_horner::horner(c.get(), Int(a, 1), Flt(a, 2)));
       },
       {{Floats({1, 2, 3}), I(3), F(0.5f)}, {Floats({-1, 0, 0, 2}), I(4), F(-1.5f)}, {Floats({4}), I(1), F(10)},
        {Floats({4}), I(0), F(10)}, {Floats({0.1f, 0.2f, 0.3f}), I(3), F(3.3f)}},
       1e-5},
      {"bits.c", "popcount",
       [](Args& a) { return Value::Int(c_bits::popcount(static_cast<unsigned>(Int(a, 0)))); },
       {{I(0)}, {I(1)}, {I(7)}, {I(-1)}, {I(-2147483647 - 1)}, {I(12345)}}},
      {"bits.c", "unsigned_shifts",
       [](Args& a) { return Value::Int(c_bits::unsigned_shifts(static_cast<unsigned>(Int(a, 0)), Int(a, 1))); },
       [] {
         // An immediately called lambda builds 7 × 5 = 35 inputs. Shift counts stop at 31, since
         // shifting a 32-bit unsigned by 32 or more is undefined in C.
         std::vector<Args> inputs;
         // Includes the lowest and highest int, whose bits become 2147483648 and 2147483647 as
         // unsigned.
         for (const int x : {0, 1, -1, 12345, -2147483647 - 1, 2147483647, -98765}) {
           for (const int n : {0, 1, 7, 30, 31}) inputs.push_back({I(x), I(n)});
         }
         return inputs;
       }()},
      {"bits.c", "unsigned_zero_tests",
       [](Args& a) {
         // Both ints are reinterpreted as unsigned, so -1 reaches C as 4294967295.
         return Value::Int(c_bits::unsigned_zero_tests(static_cast<unsigned>(Int(a, 0)), static_cast<unsigned>(Int(a, 1))));
       },
       {{I(0), I(0)}, {I(1), I(1)}, {I(-1), I(-1)}, {I(-2147483647 - 1), I(2)}, {I(77), I(-2147483647 - 1)}}},
      {"bits.c", "reverse_byte", [](Args& a) { return Value::Int(c_bits::reverse_byte(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(0x80)}, {I(0xFF)}, {I(0x5A)}}},
      {"float_to_int.c", "to_fixed", [](Args& a) { return Value::Int(c_float_to_int::to_fixed(Dbl(a, 0))); },
       {{D(1.5)}, {D(-1.5)}, {D(0.001)}, {D(-0.999)}, {D(100.25)}}},
      {"float_to_int.c", "round_half_up",
       [](Args& a) { return Value::Int(c_float_to_int::round_half_up(Dbl(a, 0))); },
       {{D(2.5)}, {D(-2.5)}, {D(0.49)}, {D(-0.51)}, {D(7.0)}}},
      {"helpers.c", "sum_of_squares",
       [](Args& a) { return Value::Int(c_helpers::sum_of_squares(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(5)}, {I(10)}, {I(-3)}}},
      {"gather.c", "gather",
       [](Args& a) {
         // values and index are only read, but all three arrays are written back and compared, out
         // included.
         Buffer<int> values(a[0]), index(a[1]), out(a[3]);
         return Value::Int(c_gather::gather(values.get(), index.get(), Int(a, 2), out.get()));
       },
       {{Ints({10, 20, 30, 40}), Ints({3, 0, 2}), I(3), Ints({0, 0, 0})},
        {Ints({-1, 5}), Ints({1, 1, 0, 1}), I(4), Ints({7, 7, 7, 7})}}},
      {"counting_loops.c", "loop_shapes",
       [](Args& a) { return Value::Int(c_counting_loops::loop_shapes(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(5)}, {I(9)}, {I(16)}, {I(-2)}}},
      {"is_prime.c", "is_prime", [](Args& a) { return Value::Bool(c_is_prime::is_prime(Int(a, 0))); },
       {{I(-1)}, {I(0)}, {I(1)}, {I(2)}, {I(3)}, {I(4)}, {I(9)}, {I(25)}, {I(29)}, {I(97)}, {I(100)}}},
      // The bound guards the element: E must not read a [n ＋ 1] when i reaches n.
      {"short_circuit.c", "length_to_zero",
       [](Args& a) {
         // The first input stops at the zero in the middle, and the second has no zero at all, so
         // the bound alone ends its loop.
         Buffer<int> v(a[0]);
         return Value::Int(c_short_circuit::length_to_zero(v.get(), Int(a, 1)));
       },
       {{Ints({3, 0, 5}), I(3)}, {Ints({1, 2, 3}), I(3)}, {Ints({0}), I(1)}, {Ints({4, 4}), I(1)}}},
      {"short_circuit.c", "first_above",
       [](Args& a) {
         // The third input puts a NaN before 9. Every comparison with NaN is false in C, so the
         // NaN is never taken as above the limit.
         Buffer<double> v(a[0]);
         return Value::Int(c_short_circuit::first_above(v.get(), Int(a, 1), Dbl(a, 2)));
       },
       {{Doubles({1, 5, 9}), I(3), D(4)}, {Doubles({1, 2}), I(2), D(4)}, {Doubles({-1, NAN, 9}), I(3), D(4)},
        {Doubles({7}), I(1), D(-1)}}},
      {"compound_ops.c", "compound_ops",
       [](Args& a) { return Value::Int(c_compound_ops::compound_ops(Int(a, 0), Int(a, 1))); },
       {{I(5), I(3)}, {I(-5), I(3)}, {I(7), I(-20)}, {I(0), I(0)}, {I(-9), I(-31)}, {I(1000), I(17)}}},
      {"ring_buffer.c", "ring_smooth",
       [](Args& a) {
         // The second input starts at the last slot, 3 of 4, where any stepping on must wrap back
         // to 0.
         Buffer<double> ring(a[0]);
         return Value::Double(c_ring_buffer::ring_smooth(ring.get(), Int(a, 1), Int(a, 2), Dbl(a, 3)));
       },
       {{Doubles({1, 2, 3, 4}), I(4), I(0), D(10)}, {Doubles({1, 2, 3, 4}), I(4), I(3), D(-2)},
        {Doubles({5, 6}), I(2), I(1), D(0.5)}, {Doubles({8}), I(1), I(0), D(3)}}},
      // break inside the switch leaves the switch only; continue goes on with the loop.
      {"switch_in_loop.c", "run_ops",
       [](Args& a) {
         // The last input passes a count of 0, so the loop must not run even once.
         Buffer<int> ops(a[0]);
         return Value::Int(c_switch_in_loop::run_ops(ops.get(), Int(a, 1)));
       },
       {{Ints({0, 1, 0}), I(3)}, {Ints({2, 2, 0}), I(3)}, {Ints({0, 3, 1}), I(3)}, {Ints({7, -4, 1}), I(3)},
        {Ints({1}), I(0)}}},
      {"compaction.c", "remove_negatives",
       [](Args& a) {
         // The function's result and the compacted array are both compared, including the last
         // input, where only 2 of 3 elements take part.
         Buffer<int> v(a[0]);
         return Value::Int(c_compaction::remove_negatives(v.get(), Int(a, 1)));
       },
       {{Ints({1, -2, 3, -4, 5}), I(5)}, {Ints({-1, -1}), I(2)}, {Ints({0, 9}), I(2)}, {Ints({4, -4, 4}), I(2)}}},
      // A general for: the step must run before each continue too.
      {"continue_general_for.c", "skip_threes",
       [](Args& a) { return Value::Int(c_continue_general_for::skip_threes(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(3)}, {I(10)}, {I(-4)}}},
      {"flat_matrix.c", "transpose",
       [](Args& a) {
         // in has rows × columns cells. The two shapes, 2 × 3 and 3 × 2, catch the row and column
         // counts being swapped.
         Buffer<double> in(a[0]), out(a[1]);
         c_flat_matrix::transpose(in.get(), out.get(), Int(a, 2), Int(a, 3));
         return Value::Zero(Type::kNone);
       },
       {{Doubles({1, 2, 3, 4, 5, 6}), Doubles({0, 0, 0, 0, 0, 0}), I(2), I(3)},
        {Doubles({1, 2, 3, 4, 5, 6}), Doubles({0, 0, 0, 0, 0, 0}), I(3), I(2)},
        {Doubles({7, 8}), Doubles({0, 0}), I(1), I(2)}}},
      {"checksum.c", "checksum8",
       [](Args& a) {
         // Buffer<unsigned char> narrows each byte cell and writes it back as an integer. The last
         // input passes a count of 0 for a one-byte array.
         Buffer<unsigned char> data(a[0]);
         return Value::Int(c_checksum::checksum8(data.get(), Int(a, 1)));
       },
       {{Bytes({1, 2, 3}), I(3)}, {Bytes({255, 255, 255, 7}), I(4)}, {Bytes({200, 100}), I(2)}, {Bytes({9}), I(0)}}},
      // 16-bit sums that wrap: above 32767, past 65535 and below 0.
      {"checksum16.c", "checksum16",
       [](Args& a) {
         // The inputs hold ints beyond 16 bits, such as 123456 and 65535, plus a negative one, so
         // every kind of wrap is taken.
         Buffer<int> data(a[0]);
         return Value::Int(c_checksum16::checksum16(data.get(), Int(a, 1)));
       },
       {{Ints({1, 2, 3}), I(3)}, {Ints({40000, 30000, 5}), I(3)}, {Ints({-7, 65535, 123456}), I(3)},
        {Ints({9}), I(0)}}},
      {"collatz.c", "collatz_steps", [](Args& a) { return Value::Int(c_collatz::collatz_steps(Int(a, 0))); },
       {{I(1)}, {I(2)}, {I(3)}, {I(7)}, {I(27)}, {I(-3)}}},
      {"quadratic.c", "quadratic",
       [](Args& a) {
         // root starts from the argument. The inputs expected to yield no single root start it at
         // 5 and 9, which must come back unchanged if the function leaves it alone.
         double root = Dbl(a, 3);
         const int n = c_quadratic::quadratic(Dbl(a, 0), Dbl(a, 1), Dbl(a, 2), &root);
         SetDbl(a, 3, root);
         return Value::Int(n);
       },
       {{D(1), D(-3), D(2), D(0)}, {D(1), D(2), D(1), D(0)}, {D(1), D(0), D(1), D(5)}, {D(0), D(2), D(-4), D(0)},
        {D(0), D(0), D(1), D(9)}, {D(-2), D(1), D(3), D(0)}}},
      {"lookup_table.c", "day_of_year",
       [](Args& a) { return Value::Int(c_lookup_table::day_of_year(Int(a, 0), Int(a, 1), Int(a, 2))); },
       {{I(1), I(1), I(0)}, {I(3), I(1), I(0)}, {I(3), I(1), I(1)}, {I(12), I(31), I(0)}, {I(12), I(31), I(1)}}},
      {"lookup_table.c", "weighted",
       [](Args& a) {
         // weighted takes only the pointer, and every input supplies four cells.
         Buffer<double> x(a[0]);
         return Value::Double(c_lookup_table::weighted(x.get()));
       },
       {{Doubles({1, 1, 1, 1})}, {Doubles({8, 0, 0, -8})}, {Doubles({0.5, 2, -3, 4})}}},
      // char is 8 bits: passed as a 字节型 value, which E may widen.
      {"char_digits.c", "digit_value",
       [](Args& a) { return Value::Int(c_char_digits::digit_value(static_cast<char>(Int(a, 0)))); },
       {{I('0')}, {I('7')}, {I('9')}, {I('a')}, {I('f')}, {I('A')}, {I('F')}, {I('g')}, {I(' ')}, {I('/')}}},
      {"pascal.c", "binomial", [](Args& a) { return Value::Long(c_pascal::binomial(Int(a, 0), Int(a, 1))); },
       {{I(0), I(0)}, {I(5), I(2)}, {I(10), I(5)}, {I(20), I(10)}, {I(20), I(0)}, {I(4), I(5)}, {I(4), I(-1)},
        {I(21), I(3)}}},
      // unsigned int is 整数型 in E, the same bits; %, >> and comparisons then see them signed.
      {"unsigned_hash.c", "bucket_of",
       [](Args& a) {
         // Bytes({}) gives an empty array, and it is paired with a count of 0.
         Buffer<unsigned char> data(a[0]);
         return Value::Int(c_unsigned_hash::bucket_of(data.get(), Int(a, 1), Int(a, 2)));
       },
       {{Bytes({}), I(0), I(1000)}, {Bytes({97}), I(1), I(1000)}, {Bytes({1, 2, 3, 4}), I(4), I(16)},
        {Bytes({255, 0, 128}), I(3), I(7)}}},
      {"unsigned_hash.c", "midpoint_u",
       [](Args& a) {
         // The unsigned result is reinterpreted as int32, so the E 整数型 that holds the same bits
         // compares equal. For example, 4294967294 shows as -2.
         return Value::Int(static_cast<std::int32_t>(
             c_unsigned_hash::midpoint_u(static_cast<unsigned>(Int(a, 0)), static_cast<unsigned>(Int(a, 1)))));
       },
       {{I(4), I(10)}, {I(3), I(5)}, {I(-1), I(1)}, {I(-2), I(-4)}, {I(2147483647), I(-2147483647 - 1)}}},
      {"reverse.c", "reverse",
       [](Args& a) {
         // The last input reverses only the first 2 of 3 elements, so the third must stay where it
         // is.
         Buffer<int> v(a[0]);
         c_reverse::reverse(v.get(), Int(a, 1));
         return Value::Zero(Type::kNone);
       },
       {{Ints({1, 2, 3, 4, 5}), I(5)}, {Ints({1, 2, 3, 4}), I(4)}, {Ints({9}), I(1)}, {Ints({1, 2, 3}), I(2)}}},
      // The counter steps back and the bound shrinks inside the body: no .变量循环首 here.
      {"shrinking_bound.c", "drop_negatives",
       [](Args& a) {
         // The result and the array are both compared, so a wrong count of kept elements and a
         // wrongly placed element each show.
         Buffer<int> v(a[0]);
         return Value::Int(c_shrinking_bound::drop_negatives(v.get(), Int(a, 1)));
       },
       {{Ints({1, -2, 3, -4, 5}), I(5)}, {Ints({-1, -2, -3}), I(3)}, {Ints({4, 5}), I(2)}, {Ints({-7, 8, -9}), I(3)}}},
      {"promotions.c", "promotions", [](Args& a) { return Value::Int(c_promotions::promotions(Int(a, 0))); },
       {{I(0)}, {I(5)}, {I(-7)}, {I(1000)}}},
      {"comparisons_as_numbers.c", "less_than",
       [](Args& a) { return Value::Int(c_comparisons_as_numbers::less_than(Int(a, 0), Int(a, 1))); },
       {{I(1), I(2)}, {I(2), I(1)}, {I(-3), I(-3)}}},
      {"comparisons_as_numbers.c", "count_positive",
       [](Args& a) {
         // The last input passes a count of 0 for a one-element array, so the answer must be 0.
         Buffer<int> v(a[0]);
         return Value::Int(c_comparisons_as_numbers::count_positive(v.get(), Int(a, 1)));
       },
       {{Ints({1, -2, 3, 0}), I(4)}, {Ints({-1}), I(1)}, {Ints({5}), I(0)}}},
      {"comparisons_as_numbers.c", "sign_of",
       [](Args& a) { return Value::Int(c_comparisons_as_numbers::sign_of(Int(a, 0))); },
       {{I(5)}, {I(0)}, {I(-3)}, {I(-2147483647 - 1)}}},
      // The condition's decrement happens once more when the loop ends.
      {"post_decrement.c", "sum_last",
       [](Args& a) {
         // The second input asks for the last 0 elements.
         Buffer<int> v(a[0]);
         return Value::Int(c_post_decrement::sum_last(v.get(), Int(a, 1), Int(a, 2)));
       },
       {{Ints({1, 2, 3, 4}), I(4), I(2)}, {Ints({1, 2, 3, 4}), I(4), I(0)}, {Ints({5, 6}), I(2), I(2)}}},
      // continue goes back to the condition, which decrements again.
      {"post_decrement.c", "skip_thirds",
       [](Args& a) { return Value::Int(c_post_decrement::skip_thirds(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(7)}, {I(12)}, {I(-1)}}},
      // Assignments and increments inside expressions and conditions, as lines
      // of their own in C's order.
      {"inner_effects.c", "chained",
       [](Args& a) {
         // out is written back and compared, including the last input, which starts it at all 9s.
         Buffer<int> out(a[0]);
         return Value::Int(c_inner_effects::chained(out.get(), Int(a, 1)));
       },
       {{Ints({0, 0, 0, 0, 0, 0}), I(1)}, {Ints({0, 0, 0, 0, 0, 0}), I(4)}, {Ints({0, 0, 0, 0, 0, 0}), I(7)},
        {Ints({9, 9, 9, 9, 9, 9}), I(-2)}}},
      {"inner_effects.c", "count_down", [](Args& a) { return Value::Int(c_inner_effects::count_down(Int(a, 0))); },
       {{I(5)}, {I(1)}, {I(0)}, {I(-3)}}},
      {"inner_effects.c", "count_up",
       [](Args& a) { return Value::Int(c_inner_effects::count_up(Int(a, 0), Int(a, 1))); },
       {{I(0), I(7)}, {I(3), I(3)}, {I(5), I(2)}, {I(-4), I(4)}}},
      {"inner_effects.c", "bits_and_tests",
       [](Args& a) { return Value::Int(c_inner_effects::bits_and_tests(Int(a, 0), Int(a, 1))); },
       {{I(0), I(0)}, {I(1), I(6)}, {I(1024), I(3)}, {I(77), I(13)}, {I(2147483647), I(2)}, {I(5), I(-9)}}},
      {"inner_effects.c", "stage_sum",
       [](Args& a) { return Value::Int(c_inner_effects::stage_sum(Int(a, 0), Int(a, 1))); },
       {{I(0), I(1)}, {I(1), I(1)}, {I(5), I(2)}, {I(8), I(0)}}},
      {"inner_effects.c", "guarded",
       [](Args& a) {
         // The same array with limits from 0 to 3 tries each place where the guard can stop.
         Buffer<int> v(a[0]);
         return Value::Int(c_inner_effects::guarded(v.get(), Int(a, 1), Int(a, 2)));
       },
       {{Ints({3, 0, -2}), I(3), I(0)}, {Ints({3, 0, -2}), I(3), I(1)}, {Ints({3, 0, -2}), I(3), I(2)},
        {Ints({3, 0, -2}), I(3), I(3)}}},
      {"array_helpers.c", "project",
       [](Args& a) {
         // Only v and u are read, but out is compared too. The third input runs over 2 of 3 cells,
         // so out's third cell must stay 9.
         Buffer<double> v(a[0]), u(a[1]), out(a[2]);
         c_array_helpers::project(v.get(), u.get(), out.get(), Int(a, 3));
         return Value::Zero(Type::kNone);
       },
       {{Doubles({3, 4}), Doubles({1, 0}), Doubles({0, 0}), I(2)},
        {Doubles({1, 2, 3}), Doubles({1, 1, 1}), Doubles({0, 0, 0}), I(3)},
        {Doubles({-2, 5, 0.5}), Doubles({0.5, -1, 2}), Doubles({9, 9, 9}), I(2)}}},
      {"shadowing.c", "shadowing", [](Args& a) { return Value::Double(c_shadowing::shadowing(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(4)}, {I(9)}}},
      // One E local for both counters would mix their sums.
      {"block_statics.c", "two_counters",
       [](Args& a) { return Value::Int(c_block_statics::two_counters(Int(a, 0))); },
       {{I(5)}, {I(-3)}, {I(2)}, {I(-1)}, {I(0)}}},
      // Unsigned arguments with the top bit set: -1 is 4294967295 in C.
      {"unsigned_widening.c", "widen_to_long",
       [](Args& a) {
         // The first argument is taken straight from the cell, so its full 64 bits reach C. The
         // second is int bits reinterpreted as unsigned.
         return Value::Long(c_unsigned_widening::widen_to_long(a[0].slot.cells[0].i, static_cast<unsigned>(Int(a, 1))));
       },
       {{L(0), I(5)}, {L(10), I(-1)}, {L(-3), I(-2147483647 - 1)}, {L(5000000000), I(-7)},
        {L(-5000000000), I(123456)}, {L(4294967295), I(-1)}}},
      {"unsigned_widening.c", "widen_to_double",
       [](Args& a) {
         // The first argument is int bits reinterpreted as unsigned, so -100 reaches C as
         // 4294967196.
         return Value::Double(c_unsigned_widening::widen_to_double(static_cast<unsigned>(Int(a, 0)), Dbl(a, 1)));
       },
       {{I(0), D(1.5)}, {I(7), D(100)}, {I(-1), D(0.25)}, {I(-2147483647 - 1), D(-2)}, {I(-100), D(4e9)}}},
      {"unsigned_widening.c", "widened_return",
       [](Args& a) {
         // The result is a long, so for an input of -1 the unsigned value 4294967295 survives
         // widening and shows as a positive Long.
         return Value::Long(c_unsigned_widening::widened_return(static_cast<unsigned>(Int(a, 0))));
       },
       {{I(0)}, {I(41)}, {I(-2)}, {I(-1)}, {I(-2147483647 - 1)}}},
      {"constants.c", "wide_constants",
       [](Args& a) {
         // The unsigned result is reinterpreted as int32, so it matches E's 整数型 bits.
         return Value::Int(static_cast<std::int32_t>(c_constants::wide_constants(static_cast<unsigned>(Int(a, 0)))));
       },
       {{I(0)}, {I(1)}, {I(-1)}, {I(0x7FFFFFFF)}, {I(0x12345678)}}},
      // A whole file with its header: the world's globals carry over from
      // one call to the next, in C and in E alike.
      {"bodies.c", "simulate", [](Args& a) { return Value::Double(c_bodies::simulate(Int(a, 0))); },
       {{I(1)}, {I(2)}, {I(0)}, {I(5)}, {I(3)}}},
      // Structs from the caller: one by pointer (参考), an array of them (参考 数组).
      {"bodies.c", "integrate",
       [](Args& a) {
         // The six cells become a Body. After the C call, the argument's cells are replaced by the
         // Body's six numbers, and Compare sets those against E's.
         std::size_t k = 0;
         c_bodies::Body b = TakeBody(a[0].slot.cells, k);
         c_bodies::integrate(&b);
         a[0].slot.cells = Numbers(&b, 1);
         return Value::Zero(Type::kNone);
       },
       {{BodyArg({{1, 2}, {3, 4}, 5, c_bodies::KIND_DYNAMIC})},
        {BodyArg({{1, 2}, {3, 4}, 5, c_bodies::KIND_STATIC})},
        {BodyArg({{-1, 0.5}, {0, -8}, 1, c_bodies::KIND_KINEMATIC})}}},
      {"bodies.c", "drift",
       [](Args& a) {
         // TakeBody moves k on by six each turn until the cells run out. A cell count that is not
         // a multiple of six would throw from at.
         std::vector<c_bodies::Body> bodies;
         for (std::size_t k = 0; k < a[0].slot.cells.size();) bodies.push_back(TakeBody(a[0].slot.cells, k));
         // A second counter, because the loop's k ended with the loop. The shift is read from its
         // own argument, starting at 0.
         std::size_t k = 0;
         c_bodies::Vec2 shift = TakeVec2(a[2].slot.cells, k);
         // The count may be smaller than the number of bodies given (1, or even 0), yet every body
         // is written back. The bodies the function skips must therefore agree as they were.
         const double moved = c_bodies::drift(bodies.data(), Int(a, 1), &shift);
         a[0].slot.cells = Numbers(bodies.data(), bodies.size());
         a[2].slot.cells = Numbers(&shift, 1);
         return Value::Double(moved);
       },
       {{BodiesArg({{{1, 2}, {3, 4}, 5, 0}, {{-1, 0}, {0.5, 0.5}, 2, 1}}), I(2), Vec2Arg(0.25, -1)},
        {BodiesArg({{{1, 2}, {3, 4}, 5, 0}, {{-1, 0}, {0.5, 0.5}, 2, 1}}), I(1), Vec2Arg(-3, 2)},
        {BodiesArg({{{0, 0}, {1, 1}, 1, 2}}), I(0), Vec2Arg(1, 1)}}},
      {"bodies.c", "nudge",
       [](Args& a) {
         // The same unpack, call and repack as in integrate, but this function also returns a
         // double.
         std::size_t k = 0;
         c_bodies::Body b = TakeBody(a[0].slot.cells, k);
         const double r = c_bodies::nudge(&b, Dbl(a, 1));
         a[0].slot.cells = Numbers(&b, 1);
         return Value::Double(r);
       },
       {{BodyArg({{1, 2}, {3, 4}, 5, 1}), D(0.5)}, {BodyArg({{-1, 0}, {0, 0}, 1, 0}), D(-2)}}},
      // Compound literals: set member by member in the target or in a local.
      {"literals.c", "literal_mix",
       [](Args& a) { return Value::Double(c_literals::literal_mix(Int(a, 0), Dbl(a, 1))); },
       {{I(0), D(0)}, {I(1), D(2.5)}, {I(-4), D(-1)}, {I(7), D(0.125)}}},
      {"literals.c", "zero_in_loop", [](Args& a) { return Value::Double(c_literals::zero_in_loop(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(2)}, {I(5)}}},
      {"literals.c", "corner_span",
       [](Args& a) { return Value::Double(c_literals::corner_span(Dbl(a, 0), Dbl(a, 1), Dbl(a, 2), Dbl(a, 3))); },
       {{D(0), D(0), D(1), D(1)}, {D(3), D(-2), D(-1), D(5)}, {D(2.5), D(2.5), D(2.5), D(-0.5)}}},
      {"literals.c", "pick", [](Args& a) { return Value::Double(c_literals::pick(Int(a, 0), Dbl(a, 1))); },
       {{I(1), D(3)}, {I(0), D(3)}, {I(-1), D(-0.5)}}},
      {"literals.c", "ordered_calls", [](Args& a) { return Value::Double(c_literals::ordered_calls(Int(a, 0))); },
       {{I(0)}, {I(3)}, {I(-2)}}},
      {"definitions.c", "scaled_steps", [](Args& a) { return Value::Double(c_definitions::scaled_steps(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(7)}, {I(14)}, {I(100)}, {I(-3)}}},
      {"definitions.c", "shade_code", [](Args& a) { return Value::Int(c_definitions::shade_code(Int(a, 0))); },
       {{I(-5)}, {I(0)}, {I(3)}, {I(4)}, {I(5)}, {I(11)}, {I(-1)}}},
      {"definitions.c", "wrap_word", [](Args& a) { return Value::Int(c_definitions::wrap_word(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(30000)}, {I(-1)}, {I(65535)}, {I(-40000)}}},
      {"definitions.c", "table_sum", [](Args& a) { return Value::Double(c_definitions::table_sum(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(3)}, {I(5)}, {I(9)}, {I(-2)}}},
      {"definitions.c", "count_calls", [](Args& a) { return Value::Int(c_definitions::count_calls(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(2)}, {I(5)}, {I(-3)}, {I(7)}}},
      // Each value is computed once into a local: n / -3 % 5 is negative for n > 2.
      {"switch_values.c", "bucket", [](Args& a) { return Value::Int(c_switch_values::bucket(Int(a, 0))); },
       {{I(0)}, {I(2)}, {I(3)}, {I(9)}, {I(12)}, {I(13)}, {I(-6)}, {I(-9)}, {I(-7)}, {I(40)}, {I(-2147483647)}}},
      {"switch_values.c", "low_bits",
       [](Args& a) {
         // low_bits takes only the pointer. Every input holds three floats, and only the third one
         // varies.
         Buffer<float> w(a[0]);
         return Value::Int(c_switch_values::low_bits(w.get()));
       },
       {{Floats({0, 0, 4.5f})}, {Floats({0, 0, 5.9f})}, {Floats({0, 0, 7})}, {Floats({0, 0, -1.5f})},
        {Floats({0, 0, 2})}, {Floats({0, 0, -6.2f})}}},
      {"switch_values.c", "cycle",
       [](Args& a) {
         // The single int is passed by pointer and its new value becomes the argument's cell.
         int r = Int(a, 0);
         c_switch_values::cycle(&r);
         SetInt(a, 0, r);
         return Value::Zero(Type::kNone);
       },
       {{I(0)}, {I(1)}, {I(2)}, {I(-1)}, {I(-2)}, {I(-3)}, {I(7)}, {I(8)}}},
      // The call and the increment happen once a turn: the counts show it.
      {"switch_values.c", "run", [](Args& a) { return Value::Int(c_switch_values::run(Int(a, 0), Int(a, 1))); },
       {{I(0), I(0)}, {I(1), I(1)}, {I(3), I(5)}, {I(17), I(12)}, {I(-5), I(9)}, {I(40), I(20)}}},
      {"constants.c", "constants_mix", [](Args& a) { return Value::Double(c_constants::constants_mix(Int(a, 0))); },
       {{I(0)}, {I(0x1FF)}, {I(0x2A)}, {I(0xF37)}, {I(-1)}}},
      // Local pointers: the offsets into the arrays are where one too many or too few hides.
      {"pointers.c", "alias_element",
       [](Args& a) {
         // The first input passes index 0 with count 4, and the second index 2, so the alias
         // starts at different offsets.
         Buffer<double> v(a[0]);
         return Value::Double(c_pointers::alias_element(v.get(), Int(a, 1), Int(a, 2)));
       },
       {{Doubles({1, 2, 3, 4}), I(0), I(4)}, {Doubles({1, 2, 3, 4}), I(2), I(4)}, {Doubles({-5, 7.5, 0}), I(1), I(3)},
        {Doubles({3, 9}), I(0), I(2)}}},
      {"pointers.c", "alias_scalar", [](Args& a) { return Value::Int(c_pointers::alias_scalar(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(5)}, {I(-2)}}},
      {"pointers.c", "alias_index_changes",
       [](Args& a) {
         // The Buffer writes back whatever the function changed through its alias while the index
         // moved.
         Buffer<int> v(a[0]);
         return Value::Int(c_pointers::alias_index_changes(v.get(), Int(a, 1)));
       },
       {{Ints({1, 2, 3}), I(3)}, {Ints({7}), I(1)}, {Ints({4, -9}), I(2)}}},
      {"pointers.c", "scale_into",
       [](Args& a) {
         // dst is compared after the call and src is checked for being left alone. With count 2,
         // dst's last two 9s must stay, and with count 0 nothing changes.
         Buffer<float> dst(a[0]), src(a[1]);
         c_pointers::scale_into(dst.get(), src.get(), Flt(a, 2), Int(a, 3));
         return Value::Zero(Type::kNone);
       },
       {{Floats({0, 0, 0}), Floats({1, 2, 3}), F(2), I(3)}, {Floats({9, 9, 9, 9}), Floats({1, -2, 3, 4}), F(0.5f), I(2)},
        {Floats({5}), Floats({6}), F(3), I(0)}},
       1e-5},
      {"pointers.c", "sum_walk",
       [](Args& a) {
         // The last input passes -3 as the count, so a walk guarded by the count must add nothing.
         Buffer<int> v(a[0]);
         return Value::Int(c_pointers::sum_walk(v.get(), Int(a, 1)));
       },
       {{Ints({1, 2, 3, 4}), I(4)}, {Ints({1, 2, 3, 4}), I(2)}, {Ints({5}), I(0)}, {Ints({-1, 8}), I(-3)}}},
      {"pointers.c", "zero_fill",
       [](Args& a) {
         // Counts of 4, 1, 3 and 0 leave different tails untouched, and each tail must come back
         // as it was.
         Buffer<int> v(a[0]);
         c_pointers::zero_fill(v.get(), Int(a, 1));
         return Value::Zero(Type::kNone);
       },
       {{Ints({1, 2, 3, 4}), I(4)}, {Ints({1, 2, 3, 4}), I(1)}, {Ints({1, 2, 3, 4}), I(3)}, {Ints({6}), I(0)}}},
      {"pointers.c", "stride_sum",
       [](Args& a) {
         // The strides of 2, 4, 1 and 3 each end the walk at a different distance from the array's
         // end.
         Buffer<double> v(a[0]);
         return Value::Double(c_pointers::stride_sum(v.get(), Int(a, 1), Int(a, 2)));
       },
       {{Doubles({1, 2, 3, 4, 5, 6, 7}), I(7), I(2)}, {Doubles({1, 2, 3, 4, 5, 6, 7}), I(6), I(4)},
        {Doubles({1, 2, 3, 4, 5}), I(5), I(1)}, {Doubles({0.5, -2, 8}), I(3), I(3)}, {Doubles({4}), I(1), I(1)}}},
      {"pointers.c", "local_walk", [](Args& a) { return Value::Int(c_pointers::local_walk(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(3)}, {I(-7)}}},
      {"pointers.c", "pre_walk",
       [](Args& a) {
         // The second input walks only the first 2 of 4 cells.
         Buffer<int> v(a[0]);
         return Value::Int(c_pointers::pre_walk(v.get(), Int(a, 1)));
       },
       {{Ints({1, 2, 3, 4}), I(4)}, {Ints({1, 2, 3, 4}), I(2)}, {Ints({9}), I(1)}}},
      {"pointers.c", "reverse_copy",
       [](Args& a) {
         // With count 2, only dst's first two cells change, and the remaining 7s must agree.
         Buffer<int> dst(a[0]), src(a[1]);
         c_pointers::reverse_copy(dst.get(), src.get(), Int(a, 2));
         return Value::Zero(Type::kNone);
       },
       {{Ints({0, 0, 0}), Ints({1, 2, 3}), I(3)}, {Ints({7, 7, 7, 7}), Ints({1, 2, 3, 4}), I(2)},
        {Ints({5}), Ints({6}), I(1)}}},
      {"pointers.c", "leading_positive",
       [](Args& a) {
         Buffer<int> v(a[0]);
         // The function gets no count, so every input ends in a non-positive value that stops the
         // walk inside the array.
         return Value::Int(c_pointers::leading_positive(v.get()));
       },
       {{Ints({1, 2, 0})}, {Ints({0})}, {Ints({5, -1, 3})}, {Ints({7, 7, 7, -7})}}},
      // Walkers set from walkers: the offsets start where the other one stands.
      {"pointers.c", "butterfly",
       [](Args& a) {
         // Both the half-length and the span vary, and with 1 and 2 the two walkers start next to
         // each other.
         Buffer<double> v(a[0]);
         c_pointers::butterfly(v.get(), Int(a, 1), Int(a, 2));
         return Value::Zero(Type::kNone);
       },
       {{Doubles({1, 2, 3, 4}), I(2), I(2)}, {Doubles({1, 2, 3, 4, 5, 6}), I(3), I(3)},
        {Doubles({8, -2, 0.5}), I(1), I(2)}, {Doubles({4, 6}), I(1), I(1)}}},
      {"pointers.c", "trailing",
       [](Args& a) {
         // The three lengths (6, 4 and 5) end the trailing walk at different offsets from the
         // array's end.
         Buffer<double> v(a[0]);
         return Value::Double(c_pointers::trailing(v.get(), Int(a, 1)));
       },
       {{Doubles({1, 2, 3, 4, 5, 6}), I(6)}, {Doubles({1, 2, 3, 4}), I(4)}, {Doubles({-1, 0.5, 2, 7, 9}), I(5)}}},
      {"library_calls.c", "math1",
       [](Args& a) { return Value::Double(c_library_calls::math1(Int(a, 0), Dbl(a, 1))); },
       OneArgumentGrid(false)},
      {"library_calls.c", "math2",
       [](Args& a) { return Value::Double(c_library_calls::math2(Int(a, 0), Dbl(a, 1), Dbl(a, 2))); },
       TwoArgumentGrid(false)},
      // The float forms compute in float, E in double: the same to float's digits.
      {"library_calls.c", "math1f",
       [](Args& a) { return Value::Float(c_library_calls::math1f(Int(a, 0), Flt(a, 1))); },
       OneArgumentGrid(true), 1e-6},
      {"library_calls.c", "math2f",
       [](Args& a) { return Value::Float(c_library_calls::math2f(Int(a, 0), Flt(a, 1), Flt(a, 2))); },
       TwoArgumentGrid(true), 1e-6},
      {"library_calls.c", "integer_abs",
       [](Args& a) { return Value::Int(c_library_calls::integer_abs(Int(a, 0), Int(a, 1))); },
       {{I(0), I(0)}, {I(0), I(-1)}, {I(0), I(1)}, {I(0), I(2147483647)}, {I(0), I(-2147483647)},
        {I(1), I(-77)}, {I(1), I(0)}, {I(1), I(-2147483647)}}},
      {"library_calls.c", "classify",
       [](Args& a) { return Value::Int(c_library_calls::classify(Dbl(a, 0), Flt(a, 1))); },
       {{D(0), F(0)}, {D(-0.0), F(1)}, {D(kNan), F(kNan)}, {D(kInf), F(-kInf)}, {D(-kInf), F(3e38f)},
        {D(1e308), F(-1)}, {D(-1e308), F(kNan)}, {D(5e-324), F(1e-45f)}}},
      // Every turn of the loop starts from the lists' values; each turn changes them.
      {"macros.c", "macro_vectors",
       [](Args& a) {
         // v and w are both written back and compared, along with the returned double.
         Buffer<double> v(a[0]), w(a[1]);
         return Value::Double(c_macros::macro_vectors(v.get(), w.get(), Dbl(a, 2)));
       },
       {{Doubles({1, 2, 3}), Doubles({0.5, -1, 2}), D(0.5)}, {Doubles({-1, 0, 4}), Doubles({2, 2, 2}), D(-3)},
        {Doubles({0, 0, 0}), Doubles({1, 1, 1}), D(2)}}},
      {"macros.c", "macro_names", [](Args& a) { return Value::Int(c_macros::macro_names(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(5)}, {I(-7)}, {I(100)}}},
      {"initialisers.c", "lists_in_loop",
       [](Args& a) { return Value::Int(c_initialisers::lists_in_loop(Int(a, 0))); },
       {{I(0)}, {I(1)}, {I(2)}, {I(5)}, {I(13)}}},
      {"initialisers.c", "zero_each_turn",
       [](Args& a) { return Value::Double(c_initialisers::zero_each_turn(Int(a, 0), Dbl(a, 1))); },
       {{I(0), D(1)}, {I(1), D(2.5)}, {I(2), D(-1)}, {I(7), D(0.25)}}},
  };
}

// Equal, or close enough where a float or double takes part.
bool Agree(const Value& c, const Value& e, double tolerance) {
  // Two numbers are compared by value. When both are integers they must be exactly equal;
  // otherwise both are compared as doubles.
  if (c.IsNumber() && e.IsNumber()) {
    if (c.IsInteger() && e.IsInteger()) return c.i == e.i;
    const double x = c.AsDouble(), y = e.AsDouble();
    // NaN never equals itself, so two NaNs are made to agree here, and NaN against anything else
    // disagrees.
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    // x == y covers equal infinities, whose difference would be NaN. Otherwise the allowance is
    // relative, with a floor of 1: at 1e-9, results of 1000 and 1000.0000005 differ by 5e-7, which
    // is within 1e-6, so they agree.
    return x == y || std::fabs(x - y) <= tolerance * std::max(1.0, std::max(std::fabs(x), std::fabs(y)));
  }
  // A number against a non-number ends up here too, and fails because the types differ.
  if (c.type != e.type) return false;
  if (c.type == Type::kBool) return c.b == e.b;
  if (c.type == Type::kText) return c.s == e.s;
  // kNone agrees with kNone. Any other type not handled above never agrees.
  return c.type == Type::kNone;
}

// Arguments are separated by commas, and an array's cells by spaces inside braces. For example,
// Ints({1, 2}) followed by I(3) shows as ({1 2}, 3).
std::string ShowArgs(const Args& args) {
  std::string out = "(";
  for (const Argument& a : args) {
    // out starts as "(", so a length above 1 means an argument has already been written.
    if (out.size() > 1) out += ", ";
    if (a.array) out += "{";
    for (std::size_t k = 0; k < a.slot.cells.size(); ++k) {
      // Appended one by one: GCC 12 warns falsely (-Wrestrict) on
      // const char* + std::string here when it targets Windows.
      if (k) out += ' ';
      out += e_eval::Show(a.slot.cells[k]);
    }
    if (a.array) out += "}";
  }
  return out + ")";
}

// Runs every input of `c` through the C function and the E text's
// subroutine; gives the disagreements, one per line, or "" when none.
std::string Compare(const Case& c, std::string_view e_text) {
  std::string report;
  // Parse errors are gathered for every line first, and then reported together before anything
  // runs.
  const e_eval::ParseResult parsed = e_eval::ParseE(e_text);
  for (const e_eval::ParseError& error : parsed.errors) {
    report += "E line " + std::to_string(error.line) + " does not parse: " + error.message + "\n";
  }
  // Nothing runs on a module that did not parse in full.
  if (!report.empty()) return report;
  // One interpreter per case. Each input runs on it in turn, so E's statics and globals carry over
  // just as the C program's do.
  e_eval::Interpreter e(parsed.module);
  // Bounds the interpreter's run by a step count, so E that never ends shows up as an outcome that
  // is not ok rather than a hang.
  e.SetStepLimit(1'000'000);
  // The globals' initial values, as a program sets them at start-up.
  for (const e_eval::Subroutine& sub : parsed.module.subroutines) {
    // Only a subroutine of this name is called, with no arguments. If it stops, the whole case is
    // reported and no input runs.
    if (sub.name != "初始化全局变量") continue;
    std::vector<e_eval::Argument> none;
    const e_eval::Outcome init = e.Call(sub.name, none);
    if (!init.ok) return "E stops in 初始化全局变量 on line " + std::to_string(init.line) + ": " + init.error + "\n";
  }
  const FileState* state = StateOf(c.file);
  // The C globals are reset after E's initialisation, so both sides begin the case from their
  // starting values. The C functions are compiled in once, so without this an earlier case's
  // changes would carry over.
  if (state) state->reset();
  // Shows a global's numbers with spaces inside braces, for the report.
  auto show = [](const std::vector<Value>& numbers) {
    std::string out = "{";
    for (const Value& v : numbers) {
      if (out.size() > 1) out += ' ';
      out += e_eval::Show(v);
    }
    return out + "}";
  };
  for (const Args& input : c.inputs) {
    // Each side gets its own copy, so C's write-backs and E's changes can be compared cell by
    // cell. The original input stays as it was, for the report.
    Args c_args = input, e_args = input;
    // C runs first; both sides start from the same input.
    const Value c_result = c.run_c(c_args);
    const e_eval::Outcome outcome = e.Call(c.function, e_args);
    const std::string on = "on " + ShowArgs(input) + ": ";
    // An E stop ends the checks for this input only, and the later inputs still run.
    if (!outcome.ok) {
      report += on + "E stops on line " + std::to_string(outcome.line) + ": " + outcome.error + "\n";
      continue;
    }
    if (!Agree(c_result, outcome.value, c.tolerance)) {
      report += on + "C gives " + e_eval::Show(c_result) + ", E gives " + e_eval::Show(outcome.value) + "\n";
    }
    bool same = true;
    // Every argument is checked, scalars included, so out-parameters set through SetInt or SetDbl
    // are compared as well.
    for (std::size_t k = 0; k < c_args.size(); ++k) {
      // A different number of cells counts as a disagreement, before any cell is looked at.
      same = same && c_args[k].slot.cells.size() == e_args[k].slot.cells.size();
      // The loop ends at the first disagreeing cell, and same stays false from then on.
      for (std::size_t m = 0; same && m < c_args[k].slot.cells.size(); ++m) {
        same = same && Agree(c_args[k].slot.cells[m], e_args[k].slot.cells[m], c.tolerance);
      }
    }
    // Both full argument lists are shown, so the differing cell can be found by eye.
    if (!same) report += on + "arguments afterwards: C " + ShowArgs(c_args) + ", E " + ShowArgs(e_args) + "\n";
    // With no FileState for this file there are no globals to compare.
    if (!state) continue;
    // globals is read afresh after each call, and each name is looked up in E by the same name.
    for (const auto& [name, c_numbers] : state->globals()) {
      const std::vector<Value> e_numbers = e.GlobalNumbers(name);
      bool agree = c_numbers.size() == e_numbers.size();
      // As with arguments, a different count disagrees, and the loop stops at the first number
      // that differs.
      for (std::size_t k = 0; agree && k < c_numbers.size(); ++k) agree = Agree(c_numbers[k], e_numbers[k], c.tolerance);
      if (!agree) report += on + "global " + name + " afterwards: C " + show(c_numbers) + ", E " + show(e_numbers) + "\n";
    }
  }
  // Empty only when every input agreed on its result, its arguments and any globals.
  return report;
}

// Puts a \r before each \n that lacks one, so "a\nb\r\n" becomes "a\r\nb\r\n". Text that already
// uses \r\n is left as it is.
std::string CrLf(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += ch;
  }
  return out;
}

// First and last line (1-based) of subroutine `name` in an E text.
std::pair<std::size_t, std::size_t> SubroutineLines(std::string_view text, std::string_view name) {
  // Lines are counted from 1. first is the header line of the matching subroutine, and last is the
  // line before the next header after it.
  std::size_t line = 0, first = 0, last = 0;
  while (!text.empty()) {
    ++line;
    const std::size_t end = text.find('\n');
    const std::string_view l = text.substr(0, end);
    // Only lines that begin with the header and a space start a subroutine.
    if (l.starts_with(".子程序 ")) {
      // Closes the range at the line before the next header. Once last is set, later headers do
      // not move it.
      if (first && !last) last = line - 1;
      const std::string_view rest = l.substr(std::string_view(".子程序 ").size());
      // The name must end at the end of the line, at a comma or at \r, so "gcd" does not match a
      // subroutine called "gcd2".
      if (rest.starts_with(name) && (rest.size() == name.size() || rest[name.size()] == ',' || rest[name.size()] == '\r')) {
        first = line;
      }
    }
    // A final line without \n ends the scan after being counted.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {first, first && !last ? line : last};
}

// Parameterised by Case: one instance per entry of Cases.
class Differential : public testing::TestWithParam<Case> {};

TEST_P(Differential, SameResultsAsC) {
  const Case& c = GetParam();
  // C2E_FULL_PENDING only has to be set; its value is not read.
  if (!c.pending.empty() && !std::getenv("C2E_FULL_PENDING")) {
    GTEST_SKIP() << "waits for: " << c.pending;
  }
  // The C source is read from the functions directory and given \r\n line ends before conversion.
  const std::string source = CrLf(ReadFile(std::filesystem::path(C2E_FULL_FUNCTIONS_DIR) / c.file));
  // A file that cannot be read comes back empty and stops this test here.
  ASSERT_FALSE(source.empty()) << c.file;
  // A file's own headers beside it, as c2e finds them.
  FullHeaders headers;
  // Each quoted include is read from the same directory as the C file, with \r\n line ends, and
  // handed to ConvertFull.
  for (const std::string& name : QuotedIncludes(source)) {
    headers.read.push_back({name, CrLf(ReadFile(std::filesystem::path(C2E_FULL_FUNCTIONS_DIR) / name))});
  }
  FullScratch scratch;
  // The conversion gives the E text and the notes that Differential checks below.
  const FullConversion converted = ConvertFull(source, headers, scratch);
  if (const char* dump = std::getenv("C2E_FULL_DUMP")) {
    // The stream is a temporary, so the file is closed at the end of the statement. Binary mode
    // keeps the \r\n line ends as they are. Cases of one file share a path, so the last case's
    // text is the one that stays.
    std::ofstream(std::filesystem::path(dump) / (std::string(c.file) + ".e"), std::ios::binary) << converted.text;
  }
  // Every failure in this test carries the whole E text with it.
  SCOPED_TRACE("E text:\n" + converted.text);
  // Notes outside this range belong to other functions of the file and do not fail this case.
  const auto [first, last] = SubroutineLines(converted.text, c.function);
  for (const FullNote& note : converted.notes) {
    if (note.line < first || note.line > last) continue;  // another function of the file
    if (!note.kept) continue;  // a note on E that does what the C does
    // A note that leaves C in place inside the function under test fails the case, but the
    // comparison still runs.
    ADD_FAILURE() << "line " << note.line << " left as C: " << note.reason << " '" << note.piece << "'";
  }
  // Compare's report, line by line, is the failure message when anything disagrees.
  EXPECT_EQ(Compare(c, converted.text), "");
}

// Each instance is named after its C function, so a failure shows which function disagreed.
INSTANTIATE_TEST_SUITE_P(Functions, Differential, testing::ValuesIn(WithPending(Cases())),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.function); });

// Every C file of the golden folders, converted in full mode, gives text that
// parses as E. Names are not checked here: these fixtures use globals and
// undeclared counters on purpose, which stay as written.
TEST(FullTranslation, EveryLineParsesAsE) {
  // Counts the .c files found, so an empty or missing folder does not pass without checking
  // anything.
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(C2E_GOLDEN_DIR)) {
    if (entry.path().extension() != ".c") continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    // Converted without headers, after the line ends are made \r\n.
    const FullConversion converted = ConvertFull(CrLf(ReadFile(entry.path())));
    const e_eval::ParseResult parsed = e_eval::ParseE(converted.text);
    std::string report;
    for (const e_eval::ParseError& error : parsed.errors) {
      // Errors flagged as undeclared are left out, and every other parse error is reported.
      if (!error.undeclared) report += "E line " + std::to_string(error.line) + ": " + error.message + "\n";
    }
    // The whole E text is shown with a failure, so the failing line can be found.
    EXPECT_EQ(report, "") << converted.text;
  }
  EXPECT_GT(files, 0);
}

// The comparison itself, on a translation written by hand: a right one agrees
// on every input, one with C's 0-based subscript stops out of bounds.
TEST(Differential, HandTranslation) {
  // sum points into cases, which lives to the end of this test.
  const Case* sum = nullptr;
  const std::vector<Case> cases = Cases();
  for (const Case& c : cases) {
    // Of all the cases, only sum_odd_until is taken, together with its five inputs.
    if (c.function == "sum_odd_until") sum = &c;
  }
  ASSERT_NE(sum, nullptr);
  // A loop counter running from 0 to n － 1, with every element read as v [i ＋ 1], so the E array
  // is indexed from 1.
  const std::string right =
      ".版本 2\r\n\r\n.子程序 sum_odd_until, 整数型\r\n.参数 v, 整数型, 参考 数组\r\n.参数 n, 整数型\r\n"
      ".参数 limit, 整数型\r\n.局部变量 total, 整数型\r\n.局部变量 i, 整数型\r\n\r\n"
      "total ＝ 0\r\n.变量循环首 (0, n － 1, 1, i)\r\n"
      "    .如果真 (求余数 (v [i ＋ 1], 2) ＝ 0)\r\n        到循环尾 ()\r\n    .如果真结束\r\n"
      "    .如果真 (v [i ＋ 1] ＞ limit)\r\n        跳出循环 ()\r\n    .如果真结束\r\n"
      "    total ＝ total ＋ v [i ＋ 1]\r\n.变量循环尾 ()\r\n返回 (total)\r\n";
  // The hand translation must agree with C on every input, results and arrays alike.
  EXPECT_EQ(Compare(*sum, right), "");
  std::string wrong = right;
  const std::string_view one_based = "[i ＋ 1]";
  // Every [i ＋ 1] becomes [i], so the first turn reads v [0].
  for (std::size_t at; (at = wrong.find(one_based)) != std::string::npos;) wrong.replace(at, one_based.size(), "[i]");
  // The first input's array has seven cells, hence the expected bounds 1..7 in the interpreter's
  // message.
  EXPECT_NE(Compare(*sum, wrong).find("index 0 out of bounds 1..7 of v"), std::string::npos);
}

}  // namespace
}  // namespace c2e
